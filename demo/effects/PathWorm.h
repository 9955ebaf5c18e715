#pragma once

#include "core/Ref.h"
#include "effects/EnvelopePath.h"
#include "effects/Worm.h"
#include "scene/Drawable.h"

namespace orvo {

// How a PathWorm looks and moves. Unless set otherwise: a round tube of
// radius 1 with 8 vertices a ring and 16 rings a unit, its texture
// stretched once over the path's span (v), as long as the path's span at
// the most, and of a fixed length 1.
//
//     PathWormStyle().radius(0.45f).length(8.0f)
class PathWormStyle {
public:
    // The tube's radius (the profile's scale).
    PathWormStyle& radius(float value)
    {
        radius_ = value;
        return *this;
    }
    PathWormStyle& segmentsPerUnit(int count)
    {
        segmentsPerUnit_ = count;
        return *this;
    }
    // The texture repeats once every `beats` of the path's span (v scale
    // span / beats).
    PathWormStyle& textureEvery(float beats)
    {
        textureEvery_ = beats;
        return *this;
    }
    // Fixes the texture's v scale, whatever the span.
    PathWormStyle& textureScale(float vScale)
    {
        textureScale_ = vScale;
        return *this;
    }
    // The longest the worm gets (the size of its buffers), instead of the
    // path's span.
    PathWormStyle& maxLength(float value)
    {
        maxLength_ = value;
        return *this;
    }
    // A worm of this length, shown while its head is on the path: from the
    // path's first to its last key, both included.
    PathWormStyle& length(float value)
    {
        length_ = value;
        growing_ = false;
        return *this;
    }
    // A worm as long as the path it has covered (at least `minLength`):
    // hidden before the path's first key, and after the last key it stays
    // as it was at the last key.
    PathWormStyle& growing(float minLength)
    {
        length_ = minLength;
        growing_ = true;
        return *this;
    }

private:
    friend class PathWorm;
    float radius_ = 1.0f;
    int segmentsPerUnit_ = 16;
    float textureEvery_ = 1.0f;
    float textureScale_ = 0.0f; // 0: from the span
    float maxLength_ = 0.0f;    // 0: the span
    float length_ = 1.0f;
    bool growing_ = false;
};

// A worm crawling along a path of envelopes in beats (see EnvelopePath),
// its head at the path's position at the beat. It draws with the program
// and samplers of the state nodes above it.
class PathWorm : public corvane::Drawable {
public:
    // Configures `worm` (a new one when none is given) for the path and
    // takes the path over.
    PathWorm(EnvelopePath path, const PathWormStyle& style, corvane::Ref<Worm> worm = nullptr);

    void update(float beat) override;
    void draw(corvane::Device& device, float beat) override;

    float firstKeyTime() const { return firstKeyTime_; }
    float lastKeyTime() const { return lastKeyTime_; }
    // lastKeyTime − firstKeyTime.
    float span() const { return span_; }
    const corvane::Ref<Worm>& worm() const { return worm_; }

private:
    float firstKeyTime_, lastKeyTime_, span_;
    float length_;
    bool growing_;
    corvane::Ref<Worm> worm_;
    // Whether a growing worm has been built at the path's end (a frame after
    // the last key that finds it not, after a jump in time, builds it there).
    bool complete_ = false;
};

} // namespace orvo
