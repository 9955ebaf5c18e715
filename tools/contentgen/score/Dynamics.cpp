/*
 * Sums decibel rows into a level per part and beat. levelDb adds the db of every row for that part
 * or for the whole mix, each scaled by a weight from 0 to 1, and gain turns the total into a
 * linear factor.
 */
#include "score/Dynamics.h"

#include <algorithm>
#include <cmath>

namespace contentgen::score {

namespace {

// How much of a row applies at a beat: 0 outside it, 1 inside, linear over
// its fades.
double weight(const Dynamics::Row& row, double beat)
{
    // The span is half-open, so at beat == to the row no longer applies.
    if (beat < row.from || beat >= row.to)
        return 0.0;
    double w = 1.0;
    if (row.fadeIn > 0.0)
        w = std::min(w, (beat - row.from) / row.fadeIn);
    if (row.fadeOut > 0.0)
        w = std::min(w, (row.to - beat) / row.fadeOut);
    return std::clamp(w, 0.0, 1.0);
}

} // namespace

Dynamics& Dynamics::part(Part part, double from, double to, float db, double fadeIn, double fadeOut)
{
    rows_.push_back({false, part, from, to, db, fadeIn, fadeOut});
    return *this;
}

Dynamics& Dynamics::mix(double from, double to, float db, double fadeIn, double fadeOut)
{
    // The part is ignored here, because wholeMix makes levelDb match every part.
    rows_.push_back({true, Part::Kick, from, to, db, fadeIn, fadeOut});
    return *this;
}

float Dynamics::levelDb(Part part, double beat) const
{
    double db = 0.0;
    for (const Row& row : rows_)
        if (row.wholeMix || row.part == part)
            db += row.db * weight(row, beat);
    return static_cast<float>(db);
}

float Dynamics::gain(Part part, double beat) const
{
    // -6 dB gives 10^(-0.3) ≈ 0.501, and 0 dB gives 1.
    return std::pow(10.0f, levelDb(part, beat) / 20.0f);
}

} // namespace contentgen::score
