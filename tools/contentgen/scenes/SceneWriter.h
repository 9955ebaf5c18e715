#pragma once

// Writes LightWave scene files ("LWSC" text) as the demo's scene loader
// reads them: object layers, lights, cameras and null objects in the order
// they are added, each with its nine motion channels as envelopes and a
// pivot. Motion is authored in beats and written in seconds (beat * 3/7).
//
// A scene reads as the list of its items, in index order:
//
//     SceneFile scene;
//     scene.object("metal_cube-1.lwo", 1).position(0, {0, 0.5f, 0});  // item 0
//     ...
//     scene.camera().lookAt(0, {0, 2, 8}, {0, 0.5f, 0});             // last
//     ctx.writeFile("scenes/cubes.lws", scene.text());
//
// Only objects, lights and cameras are items (their index is what the
// demo's scenes address); null objects are written but take no index.

#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace contentgen::scenes {

// Channel numbers, in LightWave's motion channel order.
enum Channel : int {
    kX = 0, kY = 1, kZ = 2,            // position
    kHeading = 3, kPitch = 4, kBank = 5, // rotation, radians
    kScaleX = 6, kScaleY = 7, kScaleZ = 8,
    kChannelCount = 9,
};

// How the span ending at a key is interpolated.
enum class Shape : int { TCB = 0, Hermite = 1, Bezier = 2, Linear = 3, Stepped = 4, Bezier2 = 5 };
// What an envelope does before its first and after its last key.
enum class Behaviour : int { Reset = 0, Constant = 1, Repeat = 2, Oscillate = 3, OffsetRepeat = 4, Linear = 5 };

struct Key {
    double beat = 0.0; // written as seconds
    double value = 0.0;
    Shape shape = Shape::TCB;
    float tension = 0.0f, continuity = 0.0f, bias = 0.0f;
    float params[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // Hermite/Bezier tangents, Bezier2 handles
};

class Envelope {
public:
    // Adds a key; keys are kept in beat order and a key at the beat of an
    // existing one replaces it.
    Envelope& key(double beat, double value, Shape shape = Shape::TCB);
    Envelope& key(const Key& k);
    Envelope& behaviours(Behaviour pre, Behaviour post);

    const std::vector<Key>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    Behaviour pre() const { return pre_; }
    Behaviour post() const { return post_; }

private:
    std::vector<Key> keys_;
    Behaviour pre_ = Behaviour::Constant, post_ = Behaviour::Constant;
};

enum class ItemKind { Object, Light, Camera, Null };

class Item {
public:
    Item(ItemKind kind, std::string file, int layer) : kind_(kind), file_(std::move(file)), layer_(layer) {}

    ItemKind kind() const { return kind_; }
    const std::string& file() const { return file_; }
    int layer() const { return layer_; }

    Envelope& channel(int n) { return channels_[static_cast<size_t>(n)]; }
    const Envelope& channel(int n) const { return channels_[static_cast<size_t>(n)]; }

    // Keys on three channels at once (position, rotation or scale).
    Item& position(double beat, const glm::vec3& p, Shape shape = Shape::TCB);
    Item& rotation(double beat, const glm::vec3& hpb, Shape shape = Shape::TCB);
    Item& scale(double beat, const glm::vec3& s, Shape shape = Shape::TCB);
    Item& pivot(const glm::vec3& p);
    const glm::vec3& pivotPosition() const { return pivot_; }

    // A camera key pair that looks from `eye` at `target` (bank 0), for
    // the demo's camera controllers, which apply heading as pi - channel 3
    // and pitch as channel 4. Heading keys are unwrapped against the
    // previous heading key so that the camera never spins the long way.
    Item& lookAt(double beat, const glm::vec3& eye, const glm::vec3& target, Shape shape = Shape::TCB);

    // The LightWave text of this item (channels without keys are written
    // with one key holding the channel's rest value: 0, or 1 for scale).
    std::string text() const;

private:
    ItemKind kind_;
    std::string file_;
    int layer_;
    glm::vec3 pivot_{0.0f};
    std::array<Envelope, kChannelCount> channels_;
};

// The camera channel values (heading, pitch) that look along `direction`.
glm::vec2 cameraHeadingPitch(const glm::vec3& direction);

class SceneFile {
public:
    // An object layer of a model file: "LoadObjectLayer <layer> Objects/<file>".
    Item& object(const std::string& file, int layer = 1);
    Item& light();
    Item& camera();
    // Written, but not an item of the demo's loader.
    Item& null(const std::string& name);
    // The loader's index of an item added to this file.
    int indexOf(const Item& item) const;

    // Index the demo's loader gives the next object, light or camera.
    int nextIndex() const { return itemCount_; }
    int itemCount() const { return itemCount_; }
    // Items in file order (nulls included).
    const std::vector<std::unique_ptr<Item>>& items() const { return items_; }

    // The whole file; the last beat with a key sets the scene's end frame.
    std::string text() const;

private:
    Item& add(ItemKind kind, const std::string& file, int layer);
    std::vector<std::unique_ptr<Item>> items_;
    int itemCount_ = 0;
};

// seconds = beat * 3 / 7
double beatToSeconds(double beat);

} // namespace contentgen::scenes
