#pragma once

#include <string>
#include <vector>

namespace orvo {

class Timeline;

// The scenes of a built timeline, in time order, with the names they have
// there (the part's class name, "CubeWorld"). An entry whose range takes in
// another entry's whole range is a layer drawn over the scenes (the
// overlay), not a scene. Used to start at a scene, to step from scene to
// scene and to name the scene playing.
class SceneIndex {
public:
    struct Scene {
        std::string name;
        float start;
        float end;
    };

    explicit SceneIndex(const Timeline& timeline);
    explicit SceneIndex(std::vector<Scene> scenes);

    const std::vector<Scene>& scenes() const { return scenes_; }

    // A scene by name (any case) or by its number counted from 1; null when
    // there is none, with a message that lists the valid choices in *error.
    const Scene* find(const std::string& nameOrNumber, std::string* error) const;
    // The scene playing at the beat; null before the first and after the last.
    const Scene* at(float beat) const;
    // The start of the scene before the one playing at the beat (the first
    // scene's own start when it plays; the last scene's when past the end).
    float previousStart(float beat) const;
    // The start of the scene after the one playing at the beat; negative
    // when none follows.
    float nextStart(float beat) const;

    // "orvo::electricchair::ElectricChair" → "ElectricChair".
    static std::string className(const char* mangledName);

private:
    std::vector<Scene> scenes_;
};

} // namespace orvo
