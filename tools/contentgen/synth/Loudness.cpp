#include "synth/Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace contentgen::synth {

double LoudnessCurve::median(size_t fromFrame, size_t toFrame) const
{
    std::vector<double> inside;
    if (hopFrames == 0)
        return kSilentLufs;
    for (size_t k = (fromFrame + hopFrames - 1) / hopFrames; k < lufs.size() && k * hopFrames < toFrame; ++k)
        inside.push_back(lufs[k]);
    if (inside.empty())
        return kSilentLufs;
    const size_t mid = inside.size() / 2;
    std::nth_element(inside.begin(), inside.begin() + mid, inside.end());
    if (inside.size() % 2)
        return inside[mid];
    const double upper = inside[mid];
    const double lower = *std::max_element(inside.begin(), inside.begin() + mid);
    return 0.5 * (lower + upper);
}

LoudnessCurve shortTermLoudness(const int16_t* interleaved, size_t frames, int rate, size_t hopFrames)
{
    LoudnessCurve curve;
    curve.rate = rate;
    curve.hopFrames = hopFrames;
    if (hopFrames == 0 || rate <= 0)
        return curve;
    ebur128_state* st = ebur128_init(2, static_cast<unsigned>(rate), EBUR128_MODE_S);
    if (!st)
        return curve;
    // libebur128 reports the last three seconds fed; the window centred on
    // frame c therefore ends at c + half. Half a window of silence goes in
    // first so that the window centred on frame 0 starts before the track.
    const size_t half = static_cast<size_t>(rate) * 3 / 2;
    const std::vector<int16_t> silence(2 * std::max(half, hopFrames), 0);
    ebur128_add_frames_short(st, silence.data(), half);
    size_t fed = 0; // frames of the track (or of silence after it) fed so far
    for (size_t centre = 0; centre < frames; centre += hopFrames) {
        const size_t end = centre + half;
        while (fed < end) {
            size_t m = end - fed;
            if (fed < frames) {
                m = std::min(m, frames - fed);
                ebur128_add_frames_short(st, interleaved + 2 * fed, m);
            } else {
                m = std::min(m, silence.size() / 2);
                ebur128_add_frames_short(st, silence.data(), m);
            }
            fed += m;
        }
        double lufs = -HUGE_VAL;
        if (ebur128_loudness_shortterm(st, &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
            lufs = kSilentLufs;
        curve.lufs.push_back(std::max(lufs, kSilentLufs));
    }
    ebur128_destroy(&st);
    return curve;
}

} // namespace contentgen::synth
