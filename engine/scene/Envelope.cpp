#include "scene/Envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

bool isHermiteLike(KeyShape shape)
{
    return shape == KeyShape::TCB || shape == KeyShape::Hermite || shape == KeyShape::Bezier ||
           static_cast<int32_t>(shape) == 6;
}

bool isTangentParamShape(KeyShape shape)
{
    return shape == KeyShape::Hermite || shape == KeyShape::Bezier || static_cast<int32_t>(shape) == 6;
}

// The tangent leaving key0 towards key1, by key0's shape.
float outgoing(const EnvelopeKey& key0, const EnvelopeKey& key1)
{
    const EnvelopeKey* p = key0.prev;
    float d = key1.value - key0.value;
    float s = p ? (key1.time - key0.time) / (key1.time - p->time) : 1.0f;
    switch (key0.shape) {
    case KeyShape::TCB: {
        float a = (1.0f - key0.tension) * (1.0f + key0.continuity) * (1.0f + key0.bias);
        float b = (1.0f - key0.tension) * (1.0f - key0.continuity) * (1.0f - key0.bias);
        return p ? s * (a * (key0.value - p->value) + b * d) : b * d;
    }
    case KeyShape::Linear:
        return p ? s * (key0.value - p->value + d) : d;
    case KeyShape::Bezier2: {
        float o = key0.params[3] * (key1.time - key0.time);
        return std::fabs(key0.params[2]) > 0.00001f ? o / key0.params[2] : o * 100000.0f;
    }
    default:
        if (isTangentParamShape(key0.shape))
            return p ? key0.params[1] * s : key0.params[1];
        return 0.0f;
    }
}

// The tangent arriving at key1 from key0, by key1's shape.
float incoming(const EnvelopeKey& key0, const EnvelopeKey& key1)
{
    const EnvelopeKey* q = key1.next;
    float d = key1.value - key0.value;
    float s = q ? (key1.time - key0.time) / (q->time - key0.time) : 1.0f;
    switch (key1.shape) {
    case KeyShape::TCB: {
        float a = (1.0f - key1.tension) * (1.0f - key1.continuity) * (1.0f + key1.bias);
        float b = (1.0f - key1.tension) * (1.0f + key1.continuity) * (1.0f - key1.bias);
        return q ? s * (b * (q->value - key1.value) + a * d) : a * d;
    }
    case KeyShape::Linear:
        return q ? s * (q->value - key1.value + d) : d;
    case KeyShape::Bezier2: {
        float i = key1.params[1] * (key1.time - key0.time);
        return std::fabs(key1.params[0]) > 0.00001f ? i / key1.params[0] : i * 100000.0f;
    }
    default:
        if (isTangentParamShape(key1.shape))
            return q ? key1.params[0] * s : key1.params[0];
        return 0.0f;
    }
}

// The cubic Bézier curve with the four control values, at parameter s.
float cubic(float p0, float p1, float p2, float p3, float s)
{
    float c = 3.0f * (p1 - p0);
    float b = 3.0f * (p2 - p1) - c;
    float a = p3 - p0 - c - b;
    return a * s * s * s + b * s * s + c * s + p0;
}

// The 2-D Bézier span: finds the curve parameter whose time is t by
// bisection, then returns the curve's value there.
float bezier2(const EnvelopeKey& key0, const EnvelopeKey& key1, float t)
{
    bool outBezier2 = key0.shape == KeyShape::Bezier2;
    float x1 = outBezier2 ? key0.time + key0.params[2] : key0.time + (key1.time - key0.time) / 3.0f;
    float x2 = key1.time + key1.params[0];

    float s0 = 0.0f, s1 = 1.0f;
    float s = s0 + (s1 - s0) * 0.5f;
    for (int32_t depth = 0; depth < Envelope::kBisectionDepth; ++depth) {
        s = s0 + (s1 - s0) * 0.5f;
        float v = cubic(key0.time, x1, x2, key1.time, s);
        if (!(std::fabs(t - v) > Envelope::kBisectionTolerance))
            break;
        if (v > t)
            s1 = s;
        else
            s0 = s;
        s = s0 + (s1 - s0) * 0.5f; // the untested midpoint, should the depth run out
    }

    float y1 = outBezier2 ? key0.value + key0.params[3] : key0.value + key0.params[1] / 3.0f;
    float y2 = key1.value + key1.params[1];
    return cubic(key0.value, y1, y2, key1.value, s);
}

} // namespace

Envelope::~Envelope()
{
    EnvelopeKey* key = first_;
    while (key) {
        EnvelopeKey* next = key->next;
        delete key;
        key = next;
    }
}

bool Envelope::addKey(std::unique_ptr<EnvelopeKey> owned)
{
    if (!owned)
        return false;
    EnvelopeKey* key = owned.release();

    EnvelopeKey* after = first_;
    size_t index = 0;
    while (after && !(after->time > key->time)) {
        after = after->next;
        ++index;
    }
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(index), key);

    key->next = after;
    key->prev = after ? after->prev : last_;
    if (key->prev)
        key->prev->next = key;
    else
        first_ = key;
    if (after)
        after->prev = key;
    else
        last_ = key;
    ++keyCount_;
    return true;
}

EnvelopeKey* Envelope::addKey(float value, float time, KeyShape shape)
{
    auto key = std::make_unique<EnvelopeKey>(value, time, shape);
    EnvelopeKey* raw = key.get();
    addKey(std::move(key));
    return raw;
}

bool Envelope::convertSecondsToBeats()
{
    if (convertedToBeats_)
        return false;
    convertedToBeats_ = true;
    for (EnvelopeKey* key = first_; key; key = key->next)
        if (key->time >= 0.0f)
            key->time *= kBeatsPerSecond;
    return true;
}

float Envelope::wrap(float t, int32_t* cycles) const
{
    float r = last_->time - first_->time;
    if (r == 0.0f) {
        *cycles = 0;
        return first_->time;
    }
    float wrapped = t - r * std::floor((t - first_->time) / r);
    // The signed number of whole periods removed, rounded to the nearest
    // integer; held in the int range for times no envelope is meant for.
    double periods = static_cast<double>(wrapped - t) / r + (wrapped > t ? 0.5 : -0.5);
    constexpr double limit = std::numeric_limits<int32_t>::max();
    if (!(periods < limit))
        periods = limit;
    if (!(periods > -limit))
        periods = -limit;
    *cycles = -static_cast<int32_t>(periods);
    return wrapped;
}

float Envelope::evaluate(float t) const
{
    if (!first_)
        return 0.0f;
    if (first_ == last_)
        return first_->value;

    const EnvelopeKey* first = first_;
    const EnvelopeKey* last = last_;
    float offset = 0.0f;

    bool before = t < first->time;
    if (before || t > last->time) {
        Behaviour behaviour = before ? preBehaviour_ : postBehaviour_;
        int32_t cycles = 0;
        switch (behaviour) {
        case Behaviour::Reset:
            return 0.0f;
        case Behaviour::Repeat:
            t = wrap(t, &cycles);
            break;
        case Behaviour::Oscillate:
            t = wrap(t, &cycles);
            if (cycles % 2 != 0)
                t = last->time - first->time - t;
            break;
        case Behaviour::OffsetRepeat:
            t = wrap(t, &cycles);
            offset = static_cast<float>(cycles) * (last->value - first->value);
            break;
        case Behaviour::LinearExtrapolate:
            if (before)
                return outgoing(*first, *first->next) / (first->next->time - first->time) *
                           (t - first->time) +
                       first->value;
            return incoming(*last->prev, *last) / (last->time - last->prev->time) * (t - last->time) +
                   last->value;
        case Behaviour::Constant:
        default: // codes outside the list hold the end value like Constant
            return before ? first->value : last->value;
        }
    }

    // The span's first key: the last key before t, or the first key. Paths
    // with many keys are evaluated many times a frame, so it is found by
    // bisection rather than by walking the list.
    const auto later = std::lower_bound(keys_.begin(), keys_.end(), t,
                                        [](const EnvelopeKey* k, float time) { return k->time < time; });
    const EnvelopeKey* key0 = later == keys_.begin() ? first : *(later - 1);
    const EnvelopeKey* key1 = key0->next;

    if (t == key0->time)
        return key0->value + offset;
    // Only a wrapped time that rounding left just past the last key gets
    // here without a following key: it is at the end of the range.
    if (!key1)
        return key0->value + offset;
    if (t == key1->time)
        return key1->value + offset;

    float u = (t - key0->time) / (key1->time - key0->time);
    if (isHermiteLike(key1->shape)) {
        float u2 = u * u, u3 = u2 * u;
        float h2 = 3.0f * u2 - 2.0f * u3;
        float h1 = 1.0f - h2;
        float h3 = u3 - 2.0f * u2 + u;
        float h4 = u3 - u2;
        return h1 * key0->value + h2 * key1->value + h3 * outgoing(*key0, *key1) +
               h4 * incoming(*key0, *key1) + offset;
    }
    switch (key1->shape) {
    case KeyShape::Linear:
        return key0->value + u * (key1->value - key0->value) + offset;
    case KeyShape::Stepped:
        return key0->value + offset;
    case KeyShape::Bezier2:
        return bezier2(*key0, *key1, t) + offset;
    default:
        return offset;
    }
}

} // namespace corvane
