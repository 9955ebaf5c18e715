#pragma once

// The mixer renders a list of notes on instrument channels into a stereo
// float track: voices per channel, side-chain ducking keyed by the kick,
// a drum bus with gentle saturation, a rhythm bus that can stutter (repeat
// slices of itself), sends to a delay and two reverbs, and a DC blocker on
// the sum.

#include "synth/Effects.h"
#include "synth/Voices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace contentgen::synth {

struct Channel {
    std::unique_ptr<Instrument> instrument;
    float gain = 1.0f;
    float delaySend = 0.0f;
    float plateSend = 0.0f;  // short reverb
    float hallSend = 0.0f;   // long reverb
    float duck = 0.0f;       // depth of side-chain ducking, 0..1
    bool key = false;        // feeds the side-chain key
    bool rhythm = false;     // goes through the stutter
    bool drumBus = false;    // summed with the other drums and saturated; the bus joins the rhythm bus
};

// Mix settings that may change while the track plays (read once per block).
struct MixState {
    std::vector<float> channelGain;  // multiplies Channel::gain, one per channel
    float hallDecay = 3.0f;          // seconds
    float delayFeedback = 0.35f;
};

struct StereoTrack {
    std::vector<float> left, right;
    size_t frames() const { return left.size(); }
};

// Within [start, end) the rhythm bus replays slices of itself: output at s
// is the bus at anchor + ((s - anchor) mod slice), anchor being the latest
// multiple of `period` at or before s, measured from `start`.
struct Stutter {
    int64_t start = 0, end = 0;
    double period = 0.0;  // samples between anchors
    double slice = 0.0;   // samples per repeated slice
};

class Mixer {
public:
    struct Settings {
        int delaySamples = 14175;
        float delayFeedback = 0.35f;
        float plateDecay = 1.4f;
        float hallDecay = 3.5f;
        float duckThresholdDb = -30.0f;
        float duckRatio = 8.0f;
        // The drum bus passes levels up to drumKnee unchanged and bends
        // louder ones smoothly towards drumCeiling (where kick and clap
        // coincide), so that the drums' peaks do not set the master's level.
        // A knee of 0 leaves the bus clean.
        float drumKnee = 0.0f;
        float drumCeiling = 1.0f;
    };

    explicit Mixer(const Settings& settings);
    ~Mixer();

    int addChannel(Channel channel);
    void addNote(int channel, int64_t startSample, const NoteOn& note);
    void addStutter(const Stutter& stutter) { stutters_.push_back(stutter); }
    // Called once per block with the block's first sample; may change state.
    void setAutomation(std::function<void(int64_t sample, MixState& state)> automation)
    {
        automation_ = std::move(automation);
    }

    // Meters: the mean square of every channel (after its gain) is summed
    // separately for the spans between these sample positions.
    void setMeterSegments(std::vector<int64_t> boundaries) { meterBounds_ = std::move(boundaries); }
    // Mean-square level of a channel over segment `segment`, in dBFS.
    double channelLevelDb(size_t segment, int channel) const;

    // Renders `frames` frames. progress(fraction) is called now and then.
    StereoTrack render(int64_t frames, const std::function<void(double)>& progress = {});

private:
    struct Scheduled {
        int64_t start;
        int channel;
        NoteOn note;
    };
    struct Active {
        int channel;
        std::unique_ptr<Voice> voice;
    };

    void processStutter(int64_t blockStart, float* l, float* r, int n);

    Settings settings_;
    std::vector<Channel> channels_;
    std::vector<Scheduled> notes_;
    std::vector<Stutter> stutters_;
    std::function<void(int64_t, MixState&)> automation_;
    std::vector<int64_t> meterBounds_;
    std::vector<double> meterSums_; // segment-major, one per channel
    // Rhythm bus history for the stutter.
    std::vector<float> historyL_, historyR_;
};

} // namespace contentgen::synth
