#pragma once

#include "core/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvane {

// How the span that ends at a key is interpolated, and how the key's own
// tangents are formed. Values outside the list may come from files and are
// kept as they are; 6 is treated like Hermite and Bezier.
enum class KeyShape : int32_t { TCB = 0, Hermite = 1, Bezier = 2, Linear = 3, Stepped = 4, Bezier2 = 5 };

// What an envelope does before its first and after its last key.
enum class Behaviour : int32_t {
    Reset = 0,
    Constant = 1,
    Repeat = 2,
    Oscillate = 3,
    OffsetRepeat = 4,
    LinearExtrapolate = 5,
};

// One key of an envelope.
struct EnvelopeKey {
    float value = 0.0f;
    float time = 0.0f;
    KeyShape shape = KeyShape::Stepped;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    // Hermite and Bezier: params[0] incoming, params[1] outgoing tangent.
    // Bezier2: params[0], params[1] the incoming handle's time and value
    // offsets, params[2], params[3] the outgoing handle's.
    float params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Neighbours in time order, maintained by the envelope.
    EnvelopeKey* prev = nullptr;
    EnvelopeKey* next = nullptr;

    EnvelopeKey() = default;
    EnvelopeKey(float value_, float time_, KeyShape shape_ = KeyShape::Stepped)
        : value(value_), time(time_), shape(shape_)
    {
    }
    EnvelopeKey(const EnvelopeKey&) = delete;
    EnvelopeKey& operator=(const EnvelopeKey&) = delete;
};

// A keyframed curve with the semantics of LightWave envelopes: TCB,
// Hermite, Bézier, linear, stepped and 2-D Bézier spans, and six behaviours
// before the first and after the last key. Keys are owned by the envelope
// and kept in ascending time order in a doubly linked list; a caller that
// changes key times through the list must keep that order.
class Envelope : public Object {
public:
    // Seconds to beats at 140 beats per minute: the float nearest 7/3.
    static constexpr float kBeatsPerSecond = 2.3333332538604736f;
    // The 2-D Bézier span finds its curve parameter by bisection: at most
    // this many halvings, stopping once the curve's time is this close.
    static constexpr int32_t kBisectionDepth = 256;
    static constexpr float kBisectionTolerance = 0.0001f;

    Envelope() = default;
    ~Envelope() override;
    Envelope(const Envelope&) = delete;
    Envelope& operator=(const Envelope&) = delete;

    // Takes the key over and inserts it before the first key whose time is
    // strictly greater, so keys with equal times stay in insertion order.
    // False, and nothing changes, for no key.
    bool addKey(std::unique_ptr<EnvelopeKey> key);
    // Adds a key with the given value, time and shape and all other fields
    // 0; returns it.
    EnvelopeKey* addKey(float value, float time, KeyShape shape);

    void setBehaviours(Behaviour pre, Behaviour post)
    {
        preBehaviour_ = pre;
        postBehaviour_ = post;
    }
    Behaviour preBehaviour() const { return preBehaviour_; }
    Behaviour postBehaviour() const { return postBehaviour_; }

    // The curve's value at time t. No keys: 0; one key: its value.
    float evaluate(float t) const;

    EnvelopeKey* firstKey() { return first_; }
    EnvelopeKey* lastKey() { return last_; }
    const EnvelopeKey* firstKey() const { return first_; }
    const EnvelopeKey* lastKey() const { return last_; }
    int32_t keyCount() const { return keyCount_; }

    // Turns key times from scene-file seconds into beats: every key time of
    // 0 or more is multiplied by kBeatsPerSecond, negative times are kept.
    // Envelopes are shared, so this happens once per envelope: later calls
    // change nothing and return false.
    bool convertSecondsToBeats();
    bool convertedToBeats() const { return convertedToBeats_; }

private:
    float wrap(float t, int32_t* cycles) const;

    EnvelopeKey* first_ = nullptr;
    EnvelopeKey* last_ = nullptr;
    // The keys in list order, for finding the span of a time by bisection.
    std::vector<EnvelopeKey*> keys_;
    int32_t keyCount_ = 0;
    Behaviour preBehaviour_ = Behaviour::Constant;
    Behaviour postBehaviour_ = Behaviour::Constant;
    bool convertedToBeats_ = false;
};

} // namespace corvane
