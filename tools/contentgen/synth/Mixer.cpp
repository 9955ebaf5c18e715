/*
 * Renders the scheduled notes into a stereo float track in blocks of 64 frames. Each block runs
 * automation first. Running and newly started voices then add into per-channel scratch buffers,
 * and the key channels are summed to drive the ducker. Each channel is routed with a ramped gain
 * to the dry, rhythm or drum bus and to the delay and reverb sends. The drum bus is bent into the
 * rhythm bus, which is then stuttered, and the effects run before the sum is DC-blocked into the
 * track. Notes are sorted by start inside render, and the meters and stutter history are rebuilt
 * on every render.
 */
#include "synth/Mixer.h"

#include "synth/Dsp.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define CONTENTGEN_HAS_MXCSR 1
#endif

namespace contentgen::synth {

namespace {

// Frames per processing block. Automation, meter segments and gain ramps all work at this
// granularity, so a change takes effect at the first block starting at or after it.
constexpr int kBlock = 64;
// Must stay a power of two, because positions are wrapped into the ring with & (kHistory - 1). A
// stutter's source lies less than one period behind the current sample, so the ring still holds it
// only for periods up to this length.
constexpr int kHistory = 1 << 16; // rhythm-bus history for the stutter (1.5 s)

// Flushes denormals to zero while it lives: decaying filters and reverb
// tails would otherwise fall into the slow denormal range.
class DenormalGuard {
public:
    DenormalGuard()
    {
#ifdef CONTENTGEN_HAS_MXCSR
        // The caller's control word is kept so the destructor can restore it. The flags affect
        // only this thread, and only while render runs.
        saved_ = _mm_getcsr();
        _mm_setcsr(saved_ | 0x8040); // flush-to-zero and denormals-are-zero
#endif
    }
    ~DenormalGuard()
    {
#ifdef CONTENTGEN_HAS_MXCSR
        _mm_setcsr(saved_);
#endif
    }

private:
    unsigned saved_ = 0;
};

// Unity below the knee; above it a soft curve (unity slope at the knee)
// that approaches the ceiling.
inline float bend(float x, float knee, float ceiling)
{
    const float a = std::fabs(x);
    if (a <= knee)
        return x;
    // room is positive because render calls bend only when drumCeiling > drumKnee. The excess over
    // the knee is measured in units of room before softClip, then scaled back, and the sign is
    // restored.
    const float room = ceiling - knee;
    const float y = knee + room * softClip((a - knee) / room);
    return x < 0.0f ? -y : y;
}

} // namespace

Mixer::Mixer(const Settings& settings) : settings_(settings) {}
Mixer::~Mixer() = default;

// Returns the new channel's index, which addNote and channelLevelDb expect. Channels are never
// removed, so indices stay valid.
int Mixer::addChannel(Channel channel)
{
    channels_.push_back(std::move(channel));
    return static_cast<int>(channels_.size()) - 1;
}

void Mixer::addNote(int channel, int64_t startSample, const NoteOn& note)
{
    // Notes may be added in any order because render sorts them. The channel index is not checked
    // here and must name an added channel.
    notes_.push_back({startSample, channel, note});
}

void Mixer::processStutter(int64_t blockStart, float* l, float* r, int n)
{
    // The whole block goes into the ring before any sample is replaced. The history therefore
    // always holds the unstuttered bus, up to and including the current sample. Where stutters
    // overlap, the later one in the list wins, since each overwrites its range.
    for (int i = 0; i < n; ++i) {
        int64_t s = blockStart + i;
        historyL_[s & (kHistory - 1)] = l[i];
        historyR_[s & (kHistory - 1)] = r[i];
    }
    for (const Stutter& st : stutters_) {
        if (blockStart + n <= st.start || blockStart >= st.end)
            continue;
        for (int i = 0; i < n; ++i) {
            int64_t s = blockStart + i;
            if (s < st.start || s >= st.end)
                continue;
            // Example with period 12000 and slice 3000: at rel 13500 the anchor is 12000 and pos
            // is 1500, so src is the current sample. At rel 16000, pos is 4000 mod 3000 = 1000, so
            // the bus from rel 13000 repeats. Because pos never exceeds rel - anchor, src is never
            // ahead of s.
            double rel = static_cast<double>(s - st.start);
            double anchor = std::floor(rel / st.period) * st.period;
            double pos = std::fmod(rel - anchor, st.slice);
            int64_t src = st.start + static_cast<int64_t>(anchor + pos);
            // A short fade at both ends of every slice keeps the cuts clean.
            double edge = std::min(pos, st.slice - pos) / 48.0;
            // edge counts samples to the nearer slice end in units of 48. This gives a linear ramp
            // over the first and last 48 samples of each slice.
            float w = static_cast<float>(edge < 1.0 ? edge : 1.0);
            l[i] = historyL_[src & (kHistory - 1)] * w;
            r[i] = historyR_[src & (kHistory - 1)] * w;
        }
    }
}

double Mixer::channelLevelDb(size_t segment, int channel) const
{
    // meterSums_ holds per-frame energy 0.5 * (l² + r²), taken after channel gain and before
    // ducking. Dividing by the segment length gives the mean square. Example: a constant 0.5 on
    // both sides gives 0.25, about -6 dB. Unrendered or out-of-range segments report -200, the
    // same value as the 1e-20 floor.
    size_t index = segment * channels_.size() + static_cast<size_t>(channel);
    if (segment + 1 >= meterBounds_.size() || index >= meterSums_.size())
        return -200.0;
    double frames = static_cast<double>(meterBounds_[segment + 1] - meterBounds_[segment]);
    double ms = frames > 0.0 ? meterSums_[index] / frames : 0.0;
    return 10.0 * std::log10(std::max(ms, 1e-20));
}

StereoTrack Mixer::render(int64_t frames, const std::function<void(double)>& progress)
{
    DenormalGuard guard;
    // The sort is stable, so notes with the same start keep the order in which they were added.
    std::stable_sort(notes_.begin(), notes_.end(),
                     [](const Scheduled& a, const Scheduled& b) { return a.start < b.start; });

    StereoTrack track;
    track.left.assign(static_cast<size_t>(frames), 0.0f);
    track.right.assign(static_cast<size_t>(frames), 0.0f);
    // The stutter ring is cleared on every render, so a stutter early in the track replays silence
    // rather than leftovers from an earlier render.
    historyL_.assign(kHistory, 0.0f);
    historyR_.assign(kHistory, 0.0f);

    const size_t channelCount = channels_.size();
    std::vector<float> chL(channelCount * kBlock), chR(channelCount * kBlock);
    std::vector<float> lastGain(channelCount, 0.0f);
    std::vector<char> used(channelCount, 0);
    float keyL[kBlock], keyR[kBlock], duckGain[kBlock];
    float rhythmL[kBlock], rhythmR[kBlock], dryL[kBlock], dryR[kBlock], drumL[kBlock], drumR[kBlock];
    float delayIn[kBlock], plateL[kBlock], plateR[kBlock], hallL[kBlock], hallR[kBlock];
    float fxL[kBlock], fxR[kBlock];

    PingPongDelay delay;
    delay.setup(settings_.delaySamples, settings_.delayFeedback);
    Reverb plate, hall;
    plate.setup(0.8f, settings_.plateDecay, 7000.0f, 0.012f);
    hall.setup(1.9f, settings_.hallDecay, 4500.0f, 0.03f);
    Ducker ducker;
    ducker.setup(settings_.duckThresholdDb, settings_.duckRatio, 0.0015f, 0.16f);
    OnePole dcL, dcR;
    dcL.setCutoff(18.0f);
    dcR.setCutoff(18.0f);

    MixState state;
    state.channelGain.assign(channelCount, 1.0f);
    state.hallDecay = settings_.hallDecay;
    state.delayFeedback = settings_.delayFeedback;
    float hallDecay = state.hallDecay;
    // lastGain starts at each channel's base gain, so the first block ramps only if automation has
    // already changed channelGain.
    for (size_t c = 0; c < channelCount; ++c)
        lastGain[c] = channels_[c].gain;

    std::vector<Active> active;
    size_t next = 0;
    // There is one sum per segment and channel, segment-major. With fewer than two boundaries
    // there are no segments and nothing is metered.
    meterSums_.assign(meterBounds_.empty() ? 0 : (meterBounds_.size() - 1) * channelCount, 0.0);
    size_t segment = 0;
    // Progress is reported about 200 times. The step is at least 1 so very short tracks still
    // advance.
    int64_t progressStep = std::max<int64_t>(frames / 200, 1);
    int64_t nextProgress = 0;

    for (int64_t blockStart = 0; blockStart < frames; blockStart += kBlock) {
        const int n = static_cast<int>(std::min<int64_t>(kBlock, frames - blockStart));
        if (progress && blockStart >= nextProgress) {
            progress(static_cast<double>(blockStart) / frames);
            nextProgress += progressStep;
        }
        if (automation_)
            automation_(blockStart, state);
        // Only a changed hall decay is passed on, so the reverb is not reconfigured every block.
        // The delay feedback, by contrast, is set every block.
        if (state.hallDecay != hallDecay) {
            hallDecay = state.hallDecay;
            hall.setDecay(hallDecay);
        }
        delay.setFeedback(state.delayFeedback);
        // Boundaries must be ascending. The block's first frame picks the segment, so a whole
        // block is metered into one segment, and nothing before the first boundary is metered.
        while (segment + 1 < meterBounds_.size() && blockStart >= meterBounds_[segment + 1])
            ++segment;
        const bool metering = segment + 1 < meterBounds_.size() && blockStart >= meterBounds_[segment];

        std::fill(chL.begin(), chL.end(), 0.0f);
        std::fill(chR.begin(), chR.end(), 0.0f);
        // used marks channels that produced sound this block. Silent channels skip routing and
        // metering entirely.
        std::fill(used.begin(), used.end(), 0);

        // Voices already sounding.
        for (size_t v = 0; v < active.size();) {
            // A finished voice is replaced by the last voice in the list. v is not advanced in
            // that case, so the moved voice still renders this block.
            Active& a = active[v];
            used[a.channel] = 1;
            if (a.voice->render(&chL[a.channel * kBlock], &chR[a.channel * kBlock], n)) {
                ++v;
            } else {
                active[v] = std::move(active.back());
                active.pop_back();
            }
        }
        // Notes starting in this block, from their exact sample.
        while (next < notes_.size() && notes_[next].start < blockStart + n) {
            const Scheduled& s = notes_[next++];
            if (s.start < blockStart)
                continue; // before the track: never heard
            // A note starting mid-block renders only from its offset to the block end; later
            // blocks render it from the block start. A note starting before sample 0 is skipped,
            // because the sorted cursor only moves forward.
            int offset = static_cast<int>(s.start - blockStart);
            std::unique_ptr<Voice> voice = channels_[s.channel].instrument->start(s.note);
            // An instrument may return no voice, and the note is then dropped.
            if (!voice)
                continue;
            used[s.channel] = 1;
            // A voice that ends within its first block is never kept.
            if (voice->render(&chL[s.channel * kBlock + offset], &chR[s.channel * kBlock + offset], n - offset))
                active.push_back({s.channel, std::move(voice)});
        }

        // Side-chain key.
        std::fill(keyL, keyL + n, 0.0f);
        std::fill(keyR, keyR + n, 0.0f);
        // The key is summed from the raw voice output before channel gain. Faders and automation
        // therefore do not change how hard the ducker reacts.
        for (size_t c = 0; c < channelCount; ++c) {
            if (!channels_[c].key || !used[c])
                continue;
            for (int i = 0; i < n; ++i) {
                keyL[i] += chL[c * kBlock + i];
                keyR[i] += chR[c * kBlock + i];
            }
        }
        ducker.process(keyL, keyR, duckGain, n);

        std::fill(rhythmL, rhythmL + n, 0.0f);
        std::fill(rhythmR, rhythmR + n, 0.0f);
        std::fill(dryL, dryL + n, 0.0f);
        std::fill(dryR, dryR + n, 0.0f);
        std::fill(drumL, drumL + n, 0.0f);
        std::fill(drumR, drumR + n, 0.0f);
        std::fill(delayIn, delayIn + n, 0.0f);
        std::fill(plateL, plateL + n, 0.0f);
        std::fill(plateR, plateR + n, 0.0f);
        std::fill(hallL, hallL + n, 0.0f);
        std::fill(hallR, hallR + n, 0.0f);

        for (size_t c = 0; c < channelCount; ++c) {
            const Channel& ch = channels_[c];
            // Gain ramps linearly from the previous block's value to this block's and reaches g1
            // on the last sample. For a ramp from 0 to 1 over 64 frames, the first sample gets
            // 1/64. lastGain is updated even for silent channels, so a channel that starts later
            // does not ramp from a stale value.
            float g1 = ch.gain * state.channelGain[c];
            float g0 = lastGain[c];
            lastGain[c] = g1;
            if (!used[c])
                continue;
            float* l = &chL[c * kBlock];
            float* r = &chR[c * kBlock];
            // Channels on the drum bus go there even if they are also flagged rhythm. They still
            // reach the stutter, through the drum bus.
            float* outL = ch.drumBus ? drumL : (ch.rhythm ? rhythmL : dryL);
            float* outR = ch.drumBus ? drumR : (ch.rhythm ? rhythmR : dryR);
            float dg = (g1 - g0) / n;
            float energy = 0.0f;
            float sendL[kBlock], sendR[kBlock];
            for (int i = 0; i < n; ++i) {
                float g = g0 + dg * (i + 1);
                float xl = l[i] * g, xr = r[i] * g;
                energy += 0.5f * (xl * xl + xr * xr);
                sendL[i] = xl;
                sendR[i] = xr;
                if (ch.duck > 0.0f) {
                    // duck sets how much of the ducker's reduction applies. Example: with duck 0.5
                    // and a duck gain of 0.2, the channel is scaled by 1 - 0.5 * 0.8 = 0.6.
                    float d = 1.0f - ch.duck * (1.0f - duckGain[i]);
                    xl *= d;
                    xr *= d;
                }
                outL[i] += xl;
                outR[i] += xr;
            }
            // Sends are taken before the ducking, so that tails stay smooth.
            if (ch.delaySend > 0.0f)
                for (int i = 0; i < n; ++i)
                    delayIn[i] += (sendL[i] + sendR[i]) * 0.5f * ch.delaySend;
            if (ch.plateSend > 0.0f)
                for (int i = 0; i < n; ++i) {
                    plateL[i] += sendL[i] * ch.plateSend;
                    plateR[i] += sendR[i] * ch.plateSend;
                }
            if (ch.hallSend > 0.0f)
                for (int i = 0; i < n; ++i) {
                    hallL[i] += sendL[i] * ch.hallSend;
                    hallR[i] += sendR[i] * ch.hallSend;
                }
            if (metering)
                meterSums_[segment * channelCount + c] += energy;
        }

        // The bend needs a positive knee and a ceiling above it; otherwise the drum bus joins the
        // rhythm bus unchanged. Joining before processStutter means the drums stutter together
        // with the rhythm bus.
        const bool bendDrums = settings_.drumKnee > 0.0f && settings_.drumCeiling > settings_.drumKnee;
        for (int i = 0; i < n; ++i) {
            rhythmL[i] += bendDrums ? bend(drumL[i], settings_.drumKnee, settings_.drumCeiling) : drumL[i];
            rhythmR[i] += bendDrums ? bend(drumR[i], settings_.drumKnee, settings_.drumCeiling) : drumR[i];
        }
        processStutter(blockStart, rhythmL, rhythmR, n);

        // fxL and fxR are zeroed and given to the delay first. Its echoes are read back from them
        // into the plate input before the plate and hall run with the same buffers as output.
        std::fill(fxL, fxL + n, 0.0f);
        std::fill(fxR, fxR + n, 0.0f);
        delay.process(delayIn, fxL, fxR, n);
        // The echoes get a little of the short room too.
        for (int i = 0; i < n; ++i) {
            plateL[i] += fxL[i] * 0.3f;
            plateR[i] += fxR[i] * 0.3f;
        }
        plate.process(plateL, plateR, fxL, fxR, n);
        hall.process(hallL, hallR, fxL, fxR, n);

        float* outL = &track.left[static_cast<size_t>(blockStart)];
        float* outR = &track.right[static_cast<size_t>(blockStart)];
        for (int i = 0; i < n; ++i) {
            // The dry bus, rhythm bus and effect returns are summed here.
            float l = dryL[i] + rhythmL[i] + fxL[i];
            float r = dryR[i] + rhythmR[i] + fxR[i];
            // Subtracting the 18 Hz one-pole's output leaves only what it does not follow, which
            // removes the DC offset.
            outL[i] = l - dcL.process(l);
            outR[i] = r - dcR.process(r);
        }
    }
    // The final call reports 1.0 even when frames is zero and no block ran.
    if (progress)
        progress(1.0);
    return track;
}

} // namespace contentgen::synth
