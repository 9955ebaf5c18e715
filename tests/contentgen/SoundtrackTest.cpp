// Checks on the generated soundtrack and loading tune, measured on the MP3
// files as the demo decodes them (mpg123, gapless).

#include "music/Arc.h"
#include "score/Score.h"
#include "sound/Mp3Decoder.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <unistd.h>

using contentgen::score::soundtrack;

namespace {

constexpr int kRate = 44100;
constexpr int kSamplesPerBeat = 18900;

const corvane::PcmBuffer& decoded(const std::string& name)
{
    static std::map<std::string, corvane::PcmBuffer> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        corvane::PcmBuffer pcm;
        std::string error;
        std::string path = std::string(ORVO_BIN_DIR) + "/content/" + name;
        if (!corvane::decodeMp3File(path, pcm, &error))
            ADD_FAILURE() << path << ": " << error;
        it = cache.emplace(name, std::move(pcm)).first;
    }
    return it->second;
}

double rmsDb(const corvane::PcmBuffer& pcm, size_t from, size_t to)
{
    to = std::min(to, pcm.frames());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        double l = pcm.samples[2 * i] / 32768.0, r = pcm.samples[2 * i + 1] / 32768.0;
        sum += 0.5 * (l * l + r * r);
    }
    return to > from ? 10.0 * std::log10(std::max(sum / (to - from), 1e-20)) : -200.0;
}

double rmsDbBeats(const corvane::PcmBuffer& pcm, double from, double to)
{
    return rmsDb(pcm, static_cast<size_t>(from * kSamplesPerBeat), static_cast<size_t>(to * kSamplesPerBeat));
}

struct Loudness {
    double integrated = 0.0;
    double truePeakDb = 0.0;
};

Loudness measure(const corvane::PcmBuffer& pcm)
{
    Loudness out;
    ebur128_state* st = ebur128_init(2, static_cast<unsigned>(pcm.rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    EXPECT_NE(st, nullptr);
    if (!st)
        return out;
    ebur128_add_frames_short(st, pcm.samples.data(), pcm.frames());
    ebur128_loudness_global(st, &out.integrated);
    double peak = 0.0;
    for (unsigned c = 0; c < 2; ++c) {
        double p = 0.0;
        ebur128_true_peak(st, c, &p);
        peak = std::max(peak, p);
    }
    out.truePeakDb = 20.0 * std::log10(std::max(peak, 1e-12));
    ebur128_destroy(&st);
    return out;
}

size_t clippedSamples(const corvane::PcmBuffer& pcm)
{
    return static_cast<size_t>(std::count_if(pcm.samples.begin(), pcm.samples.end(),
                                             [](int16_t s) { return s >= 32767 || s <= -32767; }));
}

// Onset strength every `hop` frames: the positive change of the level in
// short windows (a half-wave rectified energy flux).
std::vector<double> onsetStrength(const corvane::PcmBuffer& pcm, size_t hop)
{
    std::vector<double> energy(pcm.frames() / hop);
    for (size_t k = 0; k < energy.size(); ++k) {
        double sum = 0.0;
        for (size_t i = k * hop; i < (k + 1) * hop; ++i) {
            double m = (pcm.samples[2 * i] + pcm.samples[2 * i + 1]) / 65536.0;
            sum += m * m;
        }
        energy[k] = std::log(1e-9 + sum / hop);
    }
    std::vector<double> flux(energy.size(), 0.0);
    for (size_t k = 1; k < energy.size(); ++k)
        flux[k] = std::max(0.0, energy[k] - energy[k - 1]);
    return flux;
}

} // namespace

TEST(Soundtrack, BeatZeroIsSampleZero)
{
    const corvane::PcmBuffer& pcm = decoded("Orvo_final.mp3");
    ASSERT_GT(pcm.frames(), 0u);
    EXPECT_EQ(pcm.rate, kRate);
    // The opening hit: the first sample over -30 dBFS lies within a
    // millisecond of sample 0, and the first 10 ms are clearly loud.
    long first = -1;
    for (size_t i = 0; i < pcm.samples.size(); ++i)
        if (std::abs(pcm.samples[i]) > 1036) {
            first = static_cast<long>(i / 2);
            break;
        }
    EXPECT_GE(first, 0);
    EXPECT_LE(first, kRate / 1000);
    EXPECT_GT(rmsDb(pcm, 0, kRate / 100), -30.0);
}

TEST(Soundtrack, CoversBeat632AndTheDecayingTail)
{
    const corvane::PcmBuffer& pcm = decoded("Orvo_final.mp3");
    const size_t end = 632u * kSamplesPerBeat;
    ASSERT_GT(pcm.frames(), end + 2 * kRate);
    EXPECT_LT(pcm.frames(), end + 12 * kRate);
    // The last chord still sounds at beat 632 and has died away at the end.
    EXPECT_GT(rmsDb(pcm, end - kRate / 2, end), -40.0);
    EXPECT_LT(rmsDb(pcm, pcm.frames() - kRate / 10, pcm.frames()), -50.0);
}

TEST(Soundtrack, LoudnessTruePeakAndNoClipping)
{
    const corvane::PcmBuffer& pcm = decoded("Orvo_final.mp3");
    Loudness l = measure(pcm);
    std::printf("Orvo_final.mp3: integrated %.2f LUFS, true peak %.2f dBTP\n", l.integrated, l.truePeakDb);
    EXPECT_NEAR(l.integrated, -14.0, 1.0);
    EXPECT_LE(l.truePeakDb, -1.0);
    EXPECT_EQ(clippedSamples(pcm), 0u);
}

TEST(Soundtrack, NoSilenceLongerThanHalfASecondBeforeTheEnd)
{
    const corvane::PcmBuffer& pcm = decoded("Orvo_final.mp3");
    const size_t window = kRate / 50; // 20 ms
    const size_t end = 632u * kSamplesPerBeat;
    size_t run = 0, longest = 0, longestAt = 0;
    for (size_t w = 0; w + window <= end; w += window) {
        if (rmsDb(pcm, w, w + window) < -60.0) {
            run += window;
            if (run > longest) {
                longest = run;
                longestAt = w;
            }
        } else {
            run = 0;
        }
    }
    EXPECT_LT(longest, static_cast<size_t>(kRate / 2))
        << "silence of " << longest / double(kRate) << " s ending at beat " << longestAt / double(kSamplesPerBeat);
}

TEST(Soundtrack, EnergyFollowsTheArcOfTheScenes)
{
    const corvane::PcmBuffer& pcm = decoded("Orvo_final.mp3");
    std::map<std::string, double> level;
    std::printf("%-16s %9s %10s\n", "scene", "beats", "RMS dBFS");
    for (const auto& s : soundtrack().sections()) {
        level[s.scene] = rmsDbBeats(pcm, s.start, s.end);
        std::printf("%-16s %4.0f-%4.0f %10.2f\n", s.scene.c_str(), s.start, s.end, level[s.scene]);
    }
    ASSERT_EQ(level.size(), 8u);
    // The cathedral breakdown is quieter than its neighbours.
    EXPECT_LT(level["Cathedral"], level["Electric chair"] - 1.0);
    EXPECT_LT(level["Cathedral"], level["Flowers"] - 1.0);
    // The cube stormer is the loudest stretch.
    for (const auto& [scene, db] : level) {
        if (scene != "Cube stormer") {
            EXPECT_GT(level["Cube stormer"], db) << scene;
        }
    }
    // The intro grows: its first 32 beats (pad and arpeggio) are quieter
    // than the groove after the kick enters.
    EXPECT_LT(rmsDbBeats(pcm, 0, 32), rmsDbBeats(pcm, 64, 120) - 2.0);
    // The outro fades: each 24-beat third is quieter than the one before.
    double a = rmsDbBeats(pcm, 560, 584), b = rmsDbBeats(pcm, 584, 608), c = rmsDbBeats(pcm, 608, 632);
    std::printf("outro thirds: %.2f %.2f %.2f dBFS\n", a, b, c);
    EXPECT_GT(a, b);
    EXPECT_GT(b, c);
}

// Short-term loudness (3 s windows), median per range: the arc a listener
// hears. A quiet opening, a groove that leaves room to grow, a breakdown,
// and the cube stormer clearly on top.
TEST(Soundtrack, ShortTermLoudnessRisesToTheCubeStormer)
{
    const corvane::PcmBuffer& pcm = decoded("Orvo_final.mp3");
    ASSERT_GT(pcm.frames(), 0u);
    const auto curve = contentgen::music::soundtrackLoudness(pcm.samples.data(), pcm.frames());
    const auto arc = contentgen::music::measureArc(curve);
    std::printf("%-18s %9s %12s\n", "range", "beats", "median LUFS");
    for (const auto& r : arc)
        std::printf("%-18s %4.0f-%4.0f %12.2f\n", r.name.c_str(), r.from, r.to, r.medianLufs);
    auto median = [&arc](const char* name) { return contentgen::music::arcMedian(arc, name); };
    const double peak = median("Cube stormer");
    EXPECT_LE(median("Opening"), peak - 6.0);
    EXPECT_LE(median("Cube world groove"), peak - 2.0);
    EXPECT_LE(median("Cathedral"), peak - 4.0);
    for (const auto& s : soundtrack().sections())
        if (s.scene != "Cube stormer") {
            EXPECT_LE(median(s.scene.c_str()), peak - 1.5) << s.scene;
        }
}

// The mix, not the limiter, shapes the peaks: wherever hits stack up, the
// master's limiter takes off less than 4 dB.
TEST(Soundtrack, LimiterTakesLessThanFourDecibelsAnywhere)
{
    const contentgen::music::Rendered r = contentgen::music::makeSoundtrack(false);
    const contentgen::synth::MasterReport& m = r.master;
    ASSERT_GT(m.reductionHop, 0u);
    ASSERT_FALSE(m.reductionDb.empty());
    size_t deepest = 0, over = 0;
    for (size_t k = 0; k < m.reductionDb.size(); ++k) {
        if (m.reductionDb[k] < m.reductionDb[deepest])
            deepest = k;
        if (m.reductionDb[k] <= -4.0f)
            ++over;
    }
    const double beat = static_cast<double>(m.limitedAt) / kSamplesPerBeat;
    std::printf("limiter: deepest %.2f dB at beat %.2f; %zu quarter beats at 4 dB or more\n", m.limitedDb, beat,
                over);
    EXPECT_GT(m.limitedDb, -4.0) << "at beat " << beat;
    EXPECT_EQ(over, 0u) << "deepest quarter beat " << static_cast<double>(deepest * m.reductionHop) / kSamplesPerBeat;
}

TEST(Soundtrack, OnsetsFollowThe140BpmGrid)
{
    const corvane::PcmBuffer& pcm = decoded("Orvo_final.mp3");
    const size_t hop = 210; // 90 hops per beat
    std::vector<double> flux = onsetStrength(pcm, hop);
    const size_t end = std::min(flux.size(), static_cast<size_t>(632u * kSamplesPerBeat / hop));
    // Tempo: the autocorrelation peak of the onset strength between 90 and
    // 200 beats per minute.
    const double hopsPerSecond = double(kRate) / hop;
    size_t minLag = static_cast<size_t>(hopsPerSecond * 60.0 / 200.0);
    size_t maxLag = static_cast<size_t>(hopsPerSecond * 60.0 / 90.0);
    std::vector<double> ac(maxLag + 2, 0.0);
    for (size_t lag = minLag - 1; lag <= maxLag + 1; ++lag)
        for (size_t k = lag; k < end; ++k)
            ac[lag] += flux[k] * flux[k - lag];
    size_t best = minLag;
    for (size_t lag = minLag; lag <= maxLag; ++lag)
        if (ac[lag] > ac[best])
            best = lag;
    // Parabolic interpolation around the peak.
    double y0 = ac[best - 1], y1 = ac[best], y2 = ac[best + 1];
    double shift = (y0 - y2) / (2.0 * (y0 - 2.0 * y1 + y2));
    double bpm = 60.0 * hopsPerSecond / (best + shift);
    std::printf("tempo estimate: %.2f BPM\n", bpm);
    EXPECT_NEAR(bpm, 140.0, 0.5);

    // Phase: summed over every beat, the onsets gather at the beat itself
    // (beat 0 at sample 0), not between beats.
    const size_t hopsPerBeat = kSamplesPerBeat / hop;
    std::vector<double> phase(hopsPerBeat, 0.0);
    for (size_t k = 0; k < end; ++k)
        phase[k % hopsPerBeat] += flux[k];
    size_t peak = static_cast<size_t>(std::max_element(phase.begin(), phase.end()) - phase.begin());
    double offsetMs = std::min(peak, hopsPerBeat - peak) * hop * 1000.0 / kRate;
    std::printf("onsets gather %.1f ms from the beat\n", offsetMs);
    EXPECT_LT(offsetMs, 10.0);
}

TEST(LoadingTune, LongEnoughCalmAndClean)
{
    const corvane::PcmBuffer& pcm = decoded("LoadingBar.mp3");
    ASSERT_GT(pcm.frames(), 0u);
    // The loading sequence fades it by 20.5 s and stops it at 21 s.
    EXPECT_GT(pcm.seconds(), 21.0);
    EXPECT_LT(pcm.seconds(), 30.0);
    Loudness l = measure(pcm);
    std::printf("LoadingBar.mp3: %.1f s, integrated %.2f LUFS, true peak %.2f dBTP\n", pcm.seconds(), l.integrated,
                l.truePeakDb);
    EXPECT_LT(l.integrated, -14.0); // calmer than the soundtrack
    EXPECT_GT(l.integrated, -22.0);
    EXPECT_LE(l.truePeakDb, -1.0);
    EXPECT_EQ(clippedSamples(pcm), 0u);
    // It loops: the level is the same at its end as at its start (no fade
    // in or out), and no second of it is silent.
    double head = rmsDb(pcm, 0, kRate), tail = rmsDb(pcm, pcm.frames() - kRate, pcm.frames());
    EXPECT_NEAR(head, tail, 4.0);
    for (size_t s = 0; s + kRate <= pcm.frames(); s += kRate)
        EXPECT_GT(rmsDb(pcm, s, s + kRate), -40.0) << "second " << s / kRate;
}

TEST(MusicGenerator, TwoRunsWriteIdenticalFiles)
{
    namespace fs = std::filesystem;
    fs::path base = fs::temp_directory_path() / ("orvo_music_determinism_" + std::to_string(::getpid()));
    std::vector<std::vector<char>> outputs[2];
    for (int run = 0; run < 2; ++run) {
        fs::path dir = base / std::to_string(run);
        fs::create_directories(dir);
        std::string cmd = std::string("\"") + ORVO_BIN_DIR + "/contentgen\" --only music --out \"" + dir.string() +
                          "\" > /dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        for (const char* name : {"Orvo_final.mp3", "LoadingBar.mp3"}) {
            std::ifstream in(dir / name, std::ios::binary);
            ASSERT_TRUE(in) << (dir / name);
            outputs[run].emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    std::error_code ec;
    fs::remove_all(base, ec);
    ASSERT_EQ(outputs[0].size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_GT(outputs[0][i].size(), 100000u);
        EXPECT_TRUE(outputs[0][i] == outputs[1][i]) << "file " << i << " differs between runs";
    }
}
