#include "music/Music.h"

#include "music/Instruments.h"
#include "score/Dynamics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace contentgen::music {

using score::Lane;
using score::Part;
using score::Score;

namespace {

// Processor time of this process: what the work costs on one core, however
// busy the machine is with other work.
class CpuStopwatch {
public:
    CpuStopwatch() : start_(now()) {}
    double seconds() const { return now() - start_; }

private:
    static double now()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return ts.tv_sec + ts.tv_nsec * 1e-9;
    }
    double start_;
};

int64_t sampleOf(double beat) { return std::llround(beat * kSamplesPerBeat); }

// The seed of a note's random detail (noise, drift), from what the note is
// rather than where it stands in the event list: adding an event to one
// scene leaves every other note sounding exactly as before.
uint32_t noteSeed(const score::Event& e)
{
    uint64_t h = 14695981039346656037ull; // FNV-1a
    auto mix = [&h](uint64_t v) {
        for (int k = 0; k < 8; ++k) {
            h ^= (v >> (8 * k)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<uint64_t>(e.part));
    mix(static_cast<uint64_t>(std::llround(e.beat * 960.0)));
    mix(static_cast<uint64_t>(std::llround(e.note * 100.0)));
    mix(static_cast<uint64_t>(static_cast<int64_t>(e.tag)));
    return static_cast<uint32_t>(h ^ (h >> 32)) | 1u;
}

// Plays the score `loops` times back to back and returns the last pass, so
// that a looping tune starts with the reverb tail of its own end. With
// dynamics, every part's fader follows that table.
synth::StereoTrack renderScore(const Score& score, const score::Dynamics* dynamics, int loops,
                               const std::function<void(double)>& progress)
{
    synth::Mixer::Settings settings;
    settings.delaySamples = kSamplesPerBeat * 3 / 4; // dotted eighth
    settings.drumKnee = 0.25f;
    settings.drumCeiling = 0.42f;
    settings.hallDecay = score.automation(Lane::HallDecay, 0.0);
    settings.delayFeedback = score.automation(Lane::DelayFeedback, 0.0);
    synth::Mixer mixer(settings);
    for (int p = 0; p < score::kPartCount; ++p)
        mixer.addChannel(makeChannel(static_cast<Part>(p)));

    const double loopBeats = score.lengthBeats();
    for (int loop = 0; loop < loops; ++loop) {
        const double offset = loop * loopBeats;
        const auto& events = score.events();
        for (size_t i = 0; i < events.size(); ++i) {
            const score::Event& e = events[i];
            synth::NoteOn on;
            on.note = e.note;
            on.velocity = e.velocity;
            on.gateSamples = static_cast<int>(std::llround(e.length * kSamplesPerBeat));
            on.pan = panFor(e, i);
            on.brightness = score.automation(Lane::Brightness, e.beat) * brightnessScale(e.part);
            on.seed = noteSeed(e);
            mixer.addNote(static_cast<int>(e.part), sampleOf(e.beat + offset), on);
        }
        for (const score::StutterSpan& s : score.stutters()) {
            synth::Stutter st;
            st.start = sampleOf(s.start + offset);
            st.end = sampleOf(s.end + offset);
            st.period = kSamplesPerBeat;
            st.slice = s.slice * kSamplesPerBeat;
            mixer.addStutter(st);
        }
    }
    // The faders move in steps of a 32nd of a beat (13 ms); the mixer glides
    // between the steps.
    int64_t fadeStep = -1;
    mixer.setAutomation([&score, dynamics, loopBeats, &fadeStep](int64_t sample, synth::MixState& state) {
        double beat = std::fmod(static_cast<double>(sample) / kSamplesPerBeat, loopBeats);
        state.hallDecay = score.automation(Lane::HallDecay, beat);
        state.delayFeedback = score.automation(Lane::DelayFeedback, beat);
        // The table speaks of the soundtrack's own beats, the tail included.
        const int64_t step = static_cast<int64_t>(std::floor(static_cast<double>(sample) / kSamplesPerBeat * 32.0));
        if (dynamics && step != fadeStep) {
            fadeStep = step;
            for (int p = 0; p < score::kPartCount && p < static_cast<int>(state.channelGain.size()); ++p)
                state.channelGain[p] = dynamics->gain(static_cast<Part>(p), step / 32.0);
        }
    });

    std::vector<int64_t> bounds;
    for (const score::Section& s : score.sections())
        bounds.push_back(sampleOf(s.start + (loops - 1) * loopBeats));
    if (!score.sections().empty())
        bounds.push_back(sampleOf(score.sections().back().end + (loops - 1) * loopBeats));
    mixer.setMeterSegments(bounds);

    const int64_t loopFrames = sampleOf(loopBeats);
    const int64_t total = loopFrames * loops + std::llround(score.tailSeconds() * synth::kSampleRate);
    synth::StereoTrack track = mixer.render(total, progress);
    if (std::getenv("CONTENTGEN_MUSIC_METERS")) {
        // Mix diagnostics: every part's level in every section, in dBFS.
        std::fprintf(stderr, "\n%-10s", "part");
        for (const score::Section& s : score.sections())
            std::fprintf(stderr, " %8.8s", s.scene.c_str());
        std::fprintf(stderr, "\n");
        for (int p = 0; p < score::kPartCount; ++p) {
            std::fprintf(stderr, "%-10s", score::partName(static_cast<Part>(p)));
            for (size_t s = 0; s < score.sections().size(); ++s)
                std::fprintf(stderr, " %8.1f", mixer.channelLevelDb(s, p));
            std::fprintf(stderr, "\n");
        }
        // Where the loudest peaks are (the limiter works hardest there).
        for (int second = 0; second < static_cast<int>(track.frames() / synth::kSampleRate); ++second) {
            float peak = 0.0f;
            for (size_t i = second * synth::kSampleRate; i < (second + 1) * size_t(synth::kSampleRate); ++i)
                peak = std::max({peak, std::fabs(track.left[i]), std::fabs(track.right[i])});
            if (peak > 1.2f)
                std::fprintf(stderr, "peak %.2f in second %d (beat %.0f)\n", peak, second, second * 7.0 / 3.0);
        }
    }
    if (loops > 1) {
        const size_t skip = static_cast<size_t>(loopFrames * (loops - 1));
        track.left.erase(track.left.begin(), track.left.begin() + skip);
        track.right.erase(track.right.begin(), track.right.begin() + skip);
    }
    return track;
}

std::vector<SectionLevel> sectionLevels(const Score& score, const synth::StereoTrack& track)
{
    std::vector<SectionLevel> out;
    for (const score::Section& s : score.sections()) {
        size_t a = static_cast<size_t>(sampleOf(s.start));
        size_t b = std::min(static_cast<size_t>(sampleOf(s.end)), track.frames());
        double sum = 0.0;
        for (size_t i = a; i < b; ++i)
            sum += 0.5 * (track.left[i] * track.left[i] + track.right[i] * track.right[i]);
        double rms = b > a ? std::sqrt(sum / (b - a)) : 0.0;
        out.push_back({s.scene, s.start, s.end, 20.0 * std::log10(std::max(rms, 1e-9))});
    }
    return out;
}

Rendered make(const Score& score, const score::Dynamics* dynamics, int loops, double targetLufs, const char* label,
              bool showProgress)
{
    Rendered result;
    CpuStopwatch watch;
    CpuStopwatch synthWatch;
    Progress progress(std::string("rendering ") + label);
    auto report = [&](double fraction, double from, double span) {
        if (showProgress)
            progress.update(from + fraction * span);
    };
    // Synthesis is most of the work; mastering and encoding share the rest.
    synth::StereoTrack track = renderScore(score, dynamics, loops, [&](double f) { report(f, 0.0, 0.8); });
    result.synthSeconds = synthWatch.seconds();
    // The ceiling leaves room for the peaks that MP3 encoding adds (about a
    // decibel, more on saturated drums), so that the decoded file stays
    // below -1 dBTP.
    result.master = synth::masterTrack(track, targetLufs, -2.6, kSamplesPerBeat / 4);
    report(1.0, 0.0, 0.85);
    result.levels = sectionLevels(score, track);
    std::vector<int16_t> pcm = synth::toPcm16(track);
    result.musicSeconds = static_cast<double>(track.frames()) / synth::kSampleRate;
    result.renderSeconds = watch.seconds();

    CpuStopwatch encodeWatch;
    result.mp3 = synth::encodeMp3(pcm.data(), track.frames(), synth::kSampleRate, 2,
                                  [&](double f) { report(f, 0.85, 0.15); }, &result.error);
    result.encodeSeconds = encodeWatch.seconds();
    if (showProgress)
        progress.done();
    return result;
}

bool write(const Context& context, const char* name, const Rendered& r)
{
    if (r.mp3.empty()) {
        std::fprintf(stderr, "contentgen: music: cannot encode %s: %s\n", name, r.error.c_str());
        return false;
    }
    if (!context.writeFile(name, r.mp3))
        return false;
    double total = r.renderSeconds + r.encodeSeconds;
    std::printf("music: %s: %.1f s of audio at %.2f LUFS (gain %+.1f dB, limiter %.1f dB)\n", name, r.musicSeconds,
                r.master.outputLufs, r.master.gainDb, r.master.limitedDb);
    std::printf("music: %s: synthesis %.1f s, mastering %.1f s, encoding %.1f s of processor time: "
                "%.1fx real time\n",
                name, r.synthSeconds, r.renderSeconds - r.synthSeconds, r.encodeSeconds,
                total > 0.0 ? r.musicSeconds / total : 0.0);
    return true;
}

} // namespace

Rendered makeSoundtrack(bool showProgress)
{
    return make(score::soundtrack(), &score::soundtrackDynamics(), 1, -14.0, "Orvo_final.mp3", showProgress);
}

Rendered makeLoadingTune(bool showProgress)
{
    return make(score::loadingTune(), nullptr, 2, -16.0, "LoadingBar.mp3", showProgress);
}

int run(const Context& context)
{
    const Score& song = score::soundtrack();
    std::printf("music: score of %zu events in %zu sections, %.0f beats at %.0f BPM\n", song.events().size(),
                song.sections().size(), song.lengthBeats(), score::kBeatsPerMinute);
    Rendered soundtrack = makeSoundtrack(true);
    if (!write(context, "Orvo_final.mp3", soundtrack))
        return 1;
    std::printf("music: RMS by scene:\n");
    for (const SectionLevel& l : soundtrack.levels)
        std::printf("  %-15s %5.0f-%3.0f  %6.1f dBFS\n", l.scene.c_str(), l.start, l.end, l.rmsDb);

    Rendered loading = makeLoadingTune(true);
    if (!write(context, "LoadingBar.mp3", loading))
        return 1;
    return 0;
}

} // namespace contentgen::music
