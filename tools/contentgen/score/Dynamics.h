#pragma once

// The soundtrack's dynamics: how loud each part plays from range to range,
// on top of the velocities the scenes write into the score. The scenes say
// what happens and when; this table shapes the arc the listener hears (a
// quiet opening that builds, a breakdown, a climax that is plainly the
// loudest stretch) by riding the faders, so that no event moves and the
// limiter at the end of the chain has little left to do.
//
// A row raises or lowers one part (or the whole mix) by some decibels over a
// span of beats, fading in from its first beat and out towards its last.
// Rows add up where they overlap. The music renderer reads the level of
// every part once per block of samples.

#include "score/Score.h"

#include <vector>

namespace contentgen::score {

class Dynamics {
public:
    struct Row {
        bool wholeMix = false; // the row rides every part
        Part part = Part::Kick;
        double from = 0.0, to = 0.0; // beats
        float db = 0.0f;
        double fadeIn = 0.0, fadeOut = 0.0; // beats, inside [from, to)
    };

    // Rides one part by db over [from, to).
    Dynamics& part(Part part, double from, double to, float db, double fadeIn = 0.0, double fadeOut = 0.0);
    // Rides the whole mix by db over [from, to).
    Dynamics& mix(double from, double to, float db, double fadeIn = 0.0, double fadeOut = 0.0);

    // Level of a part at a beat in decibels: its own rows and the whole
    // mix's, added.
    float levelDb(Part part, double beat) const;
    // The same as a gain factor.
    float gain(Part part, double beat) const;

    const std::vector<Row>& rows() const { return rows_; }

private:
    std::vector<Row> rows_;
};

// The soundtrack's table.
const Dynamics& soundtrackDynamics();

} // namespace contentgen::score
