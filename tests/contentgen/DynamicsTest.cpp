// The dynamics table (fader rows over beats) and the short-term loudness
// curve that measures what it does.

#include "score/Dynamics.h"
#include "synth/Loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using contentgen::score::Dynamics;
using contentgen::score::Part;

TEST(Dynamics, RowsAddUpAndFadeInsideTheirSpan)
{
    Dynamics d;
    d.mix(100, 200, -2.0f);
    d.part(Part::Choir, 120, 160, 6.0f, 4.0, 8.0);
    struct Case {
        Part part;
        double beat;
        float db;
    };
    const Case cases[] = {
        {Part::Choir, 99.9, 0.0f},   // before every row
        {Part::Choir, 100.0, -2.0f}, // the whole mix's row starts at once
        {Part::Kick, 130.0, -2.0f},  // a part row rides its part only
        {Part::Choir, 120.0, -2.0f}, // its fade starts from nothing
        {Part::Choir, 122.0, 1.0f},  // half way up the fade-in
        {Part::Choir, 140.0, 4.0f},  // both rows in full
        {Part::Choir, 156.0, 1.0f},  // half way down the fade-out
        {Part::Choir, 160.0, -2.0f}, // the end is exclusive
        {Part::Choir, 200.0, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(d.levelDb(c.part, c.beat), c.db, 1e-4) << "beat " << c.beat;
        EXPECT_NEAR(d.gain(c.part, c.beat), std::pow(10.0f, c.db / 20.0f), 1e-4) << "beat " << c.beat;
    }
}

TEST(Dynamics, TheSoundtrackTableLiftsTheCubeStormerAboveTheBreakdown)
{
    const Dynamics& d = contentgen::score::soundtrackDynamics();
    for (Part p : {Part::Pad, Part::Choir, Part::Arp, Part::Lead})
        EXPECT_GT(d.levelDb(p, 500.0), d.levelDb(p, 360.0)) << contentgen::score::partName(p);
}

namespace {

// Interleaved stereo: a 1 kHz tone at `db` dBFS for each span of seconds.
std::vector<int16_t> steps(const std::vector<std::pair<double, double>>& spans, int rate)
{
    std::vector<int16_t> pcm;
    size_t n = 0;
    for (const auto& [seconds, db] : spans) {
        const double a = db <= -200.0 ? 0.0 : std::pow(10.0, db / 20.0) * 32767.0;
        for (size_t i = 0; i < static_cast<size_t>(seconds * rate); ++i, ++n) {
            const int16_t v = static_cast<int16_t>(std::lround(a * std::sin(2.0 * M_PI * 1000.0 * n / rate)));
            pcm.push_back(v);
            pcm.push_back(v);
        }
    }
    return pcm;
}

} // namespace

TEST(Loudness, ShortTermCurveFollowsLevelStepsAndReadsSilenceAsFloor)
{
    const int rate = 44100;
    // 6 s at -20 dBFS, 6 s at -30 dBFS, 6 s of silence.
    const std::vector<int16_t> pcm = steps({{6.0, -20.0}, {6.0, -30.0}, {6.0, -300.0}}, rate);
    const size_t hop = rate / 4;
    const auto curve = contentgen::synth::shortTermLoudness(pcm.data(), pcm.size() / 2, rate, hop);
    ASSERT_EQ(curve.lufs.size(), (pcm.size() / 2 + hop - 1) / hop);
    // A 1 kHz sine in both channels at -20 dBFS reads about -20 LUFS
    // (K-weighting is near 0 dB there; two channels add 3 dB to a sine's
    // -3 dB mean square).
    const double loud = curve.median(2 * rate, 4 * rate);
    const double quiet = curve.median(8 * rate, 10 * rate);
    EXPECT_NEAR(loud, -20.0, 0.7);
    EXPECT_NEAR(loud - quiet, 10.0, 0.3);
    // Windows are centred: the step shows half a window (1.5 s) early and
    // is complete half a window late.
    EXPECT_NEAR(curve.lufs[(6 * rate - 2 * rate) / hop], loud, 0.3);
    EXPECT_NEAR(curve.lufs[(6 * rate + 2 * rate) / hop], quiet, 0.3);
    EXPECT_EQ(curve.median(15 * rate, 18 * rate), contentgen::synth::kSilentLufs);
    // A span with no window centre in it has no median.
    EXPECT_EQ(curve.median(100, 200), contentgen::synth::kSilentLufs);
}
