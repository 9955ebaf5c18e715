/*
 * Measures the soundtrack's loudness as it is heard. writeArcReport renders and encodes the
 * soundtrack, decodes the MP3 back to PCM, takes its short-term loudness curve with
 * soundtrackLoudness and passes that curve to measureArc for the median of each range. Each report
 * line pairs a curve point with the limiter's gain reduction at the same frame. arcMedian looks up
 * one range by name.
 */
#include "music/Arc.h"

#include "sound/Mp3Decoder.h"

#include <algorithm>
#include <cstdio>

namespace contentgen::music {

namespace {

constexpr double kFramesPerBeat = kSamplesPerBeat;

// Rounds to the nearest frame: a beat that lands on 10.6 frames gives frame 11.
size_t frameOf(double beat) { return static_cast<size_t>(beat * kFramesPerBeat + 0.5); }

} // namespace

std::vector<ArcRange> measureArc(const synth::LoudnessCurve& curve)
{
    // The two fixed ranges come first, then one range per score section in the score's order. If a
    // name repeats, arcMedian returns the first match.
    std::vector<ArcRange> arc = {{"Opening", 3, 32}, {"Cube world groove", 32, 128}};
    for (const score::Section& s : score::soundtrack().sections())
        arc.push_back({s.scene, s.start, s.end});
    for (ArcRange& r : arc)
        r.medianLufs = curve.median(frameOf(r.from), frameOf(r.to));
    return arc;
}

double arcMedian(const std::vector<ArcRange>& arc, const std::string& name)
{
    for (const ArcRange& r : arc)
        if (r.name == name)
            return r.medianLufs;
    return synth::kSilentLufs;
}

synth::LoudnessCurve soundtrackLoudness(const int16_t* interleaved, size_t frames)
{
    return synth::shortTermLoudness(interleaved, frames, 44100, kArcHopFrames);
}

int writeArcReport(const std::string& tsvPath)
{
    Rendered r = makeSoundtrack(true);
    if (r.mp3.empty()) {
        std::fprintf(stderr, "contentgen: loudness: cannot encode the soundtrack: %s\n", r.error.c_str());
        return 1;
    }
    corvane::PcmBuffer pcm;
    std::string error;
    if (!corvane::decodeMp3Memory(r.mp3.data(), r.mp3.size(), pcm, &error)) {
        std::fprintf(stderr, "contentgen: loudness: cannot decode the soundtrack: %s\n", error.c_str());
        return 1;
    }
    const synth::LoudnessCurve curve = soundtrackLoudness(pcm.samples.data(), pcm.frames());
    FILE* f = std::fopen(tsvPath.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "contentgen: loudness: cannot write %s\n", tsvPath.c_str());
        return 1;
    }
    std::fprintf(f, "# beat\tshort-term LUFS\tlimiter dB\n");
    const std::vector<float>& reduction = r.master.reductionDb;
    for (size_t k = 0; k < curve.lufs.size(); ++k) {
        const size_t frame = k * curve.hopFrames;
        // Curve point k sits at frame k times hopFrames, and dividing by the limiter's own hop
        // picks its block: frame 3000 with a hop of 1000 reads block 3. A zero hop always reads
        // block 0, and points past the end of the reduction data report 0 dB.
        const size_t block = r.master.reductionHop ? frame / r.master.reductionHop : 0;
        const float limited = block < reduction.size() ? reduction[block] : 0.0f;
        std::fprintf(f, "%.2f\t%.2f\t%.2f\n", frame / kFramesPerBeat, curve.lufs[k], limited);
    }
    // The ranges and their medians follow as comment lines that a plot can
    // pick out: "#range", name, first beat, end beat, median.
    const std::vector<ArcRange> arc = measureArc(curve);
    for (const ArcRange& a : arc)
        std::fprintf(f, "#range\t%s\t%.2f\t%.2f\t%.2f\n", a.name.c_str(), a.from, a.to, a.medianLufs);
    // The close result is held rather than acted on at once, so the summary still prints when
    // flushing the file fails.
    const bool written = std::fclose(f) == 0;
    std::printf("%-18s %9s %14s\n", "range", "beats", "median LUFS");
    for (const ArcRange& a : arc)
        std::printf("%-18s %4.0f-%4.0f %14.2f\n", a.name.c_str(), a.from, a.to, a.medianLufs);
    std::printf("integrated %.2f LUFS after %+.2f dB of gain; limiter deepest %.2f dB at beat %.2f\n",
                r.master.outputLufs, r.master.gainDb, r.master.limitedDb, r.master.limitedAt / kFramesPerBeat);
    if (!written) {
        std::fprintf(stderr, "contentgen: loudness: cannot write %s\n", tsvPath.c_str());
        return 1;
    }
    std::printf("wrote %s\n", tsvPath.c_str());
    return 0;
}

} // namespace contentgen::music
