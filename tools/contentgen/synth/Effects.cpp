/*
 * Implements the mixer's ping-pong delay, feedback-delay-network reverb and side-chain gain
 * computer. Each class's setup sizes the buffers and sets the coefficients that its process then
 * uses, so setup must run first. Delay and reverb add their output into the caller's buffers,
 * while the ducker writes a gain for every sample. All state carries over between process calls,
 * so a track can be fed in blocks.
 */
#include "synth/Effects.h"

#include <algorithm>

namespace contentgen::synth {

void PingPongDelay::setup(int delaySamples, float feedback, float lowCutHz, float highCutHz)
{
    // A delay of 0 or less becomes one sample, so the buffers are never empty and the wrap of pos_
    // still works.
    length_ = std::max(delaySamples, 1);
    left_.assign(length_, 0.0f);
    right_.assign(length_, 0.0f);
    pos_ = 0;
    feedback_ = feedback;
    lowCutL_.set(lowCutHz, 0.0f);
    lowCutR_.set(lowCutHz, 0.0f);
    highCutL_.set(highCutHz, 0.0f);
    highCutR_.set(highCutHz, 0.0f);
}

void PingPongDelay::process(const float* in, float* outL, float* outR, int n)
{
    for (int i = 0; i < n; ++i) {
        float l = left_[pos_];
        float r = right_[pos_];
        outL[i] += l;
        outR[i] += r;
        // Each side's filtered echo is written into the other side's buffer, and only the left
        // buffer takes new input, so echoes alternate left, right, left.
        float fbR = highCutL_.lowpass(lowCutL_.highpass(l)) * feedback_;
        float fbL = highCutR_.lowpass(lowCutR_.highpass(r)) * feedback_;
        left_[pos_] = in[i] + fbL;
        right_[pos_] = fbR;
        if (++pos_ == length_)
            pos_ = 0;
    }
}

namespace {

// Returns the smallest power of two strictly above n, for example 1433 gives 2048 and 2048 gives
// 4096, so a buffer always holds more than `length` samples.
unsigned powerOfTwoAbove(unsigned n)
{
    unsigned p = 1;
    while (p <= n)
        p <<= 1;
    return p;
}

} // namespace

void Reverb::setup(float size, float decaySeconds, float dampingHz, float preDelaySeconds)
{
    static const int kLengths[kLines] = {1433, 1601, 1867, 2053, 2251, 2399, 2617, 2797};
    static const int kDiffusion[4] = {142, 107, 379, 277};
    for (int i = 0; i < kLines; ++i) {
        Line& line = lines_[i];
        // The +1 keeps a line at least one sample long even when size is 0. Size 1 turns 1433 into
        // 1434.
        line.length = static_cast<unsigned>(kLengths[i] * size) + 1;
        line.buffer.assign(powerOfTwoAbove(line.length), 0.0f);
        line.mask = static_cast<unsigned>(line.buffer.size()) - 1;
        line.damp.setCutoff(dampingHz);
    }
    for (int i = 0; i < 4; ++i) {
        diffuseL_[i].length = kDiffusion[i];
        // The right diffusers are 13, 26, 39 and 52 samples longer, so the two sides diffuse
        // differently.
        diffuseR_[i].length = kDiffusion[i] + 13 * (i + 1);
        for (Allpass* a : {&diffuseL_[i], &diffuseR_[i]}) {
            a->buffer.assign(powerOfTwoAbove(a->length), 0.0f);
            a->mask = static_cast<unsigned>(a->buffer.size()) - 1;
        }
    }
    // The +1 gives a one-sample buffer at zero pre-delay. Because a slot is read before it is
    // written, the delay equals the buffer size.
    preL_.assign(static_cast<size_t>(preDelaySeconds * kSampleRate) + 1, 0.0f);
    preR_.assign(preL_.size(), 0.0f);
    prePos_ = 0;
    pos_ = 0;
    setDecay(decaySeconds);
}

void Reverb::setDecay(float decaySeconds)
{
    decay_ = decaySeconds;
    // Each pass through a line loses 60·length/(decay·rate) dB, for -60 dB after decaySeconds. A
    // 1434-sample line at 2 s gets 10^(-0.0488), about 0.894.
    for (Line& line : lines_)
        line.gain = std::pow(10.0f, -3.0f * static_cast<float>(line.length) / (decaySeconds * kSampleRate));
}

void Reverb::process(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    const int preLength = static_cast<int>(preL_.size());
    for (int i = 0; i < n; ++i) {
        float xl = preL_[prePos_];
        float xr = preR_[prePos_];
        preL_[prePos_] = inL[i];
        preR_[prePos_] = inR[i];
        if (++prePos_ == preLength)
            prePos_ = 0;
        // The unsigned position wraps modulo 2^32. Since every buffer size divides 2^32, the
        // masked `pos - length` still lands `length` samples back.
        const unsigned pos = pos_++;
        for (Allpass& a : diffuseL_)
            xl = a.process(xl, pos);
        for (Allpass& a : diffuseR_)
            xr = a.process(xr, pos);

        float v[kLines];
        for (int k = 0; k < kLines; ++k) {
            Line& line = lines_[k];
            v[k] = line.damp.process(line.buffer[(pos - line.length) & line.mask]) * line.gain;
        }
        float l = v[0] - v[1] + v[2] - v[3] + v[4] - v[5] + v[6] - v[7];
        // A second sign pattern over the same eight lines gives a right output decorrelated from
        // the left.
        float r = v[0] + v[1] - v[2] - v[3] + v[4] + v[5] - v[6] - v[7];
        outL[i] += l * 0.35f;
        outR[i] += r * 0.35f;
        // Fast Walsh-Hadamard transform, scaled to stay lossless.
        for (int h = 1; h < kLines; h <<= 1)
            for (int k = 0; k < kLines; k += h << 1)
                for (int j = k; j < k + h; ++j) {
                    float a = v[j], b = v[j + h];
                    v[j] = a + b;
                    v[j + h] = a - b;
                }
        const float norm = 0.35355339f; // 1/sqrt(8)
        for (int k = 0; k < kLines; ++k) {
            Line& line = lines_[k];
            float input = k < kLines / 2 ? xl : xr;
            // Scaling by 1/sqrt(8) keeps the mixing energy-preserving, so only line.gain and
            // damping set the decay. The first four lines take the left input and the last four
            // take the right.
            line.buffer[pos & line.mask] = v[k] * norm + input * 0.5f;
        }
    }
}

void Ducker::setup(float thresholdDb, float ratio, float attackSeconds, float releaseSeconds)
{
    threshold_ = thresholdDb;
    // A ratio of 4 gives a slope of 0.75, so a level 8 dB over the threshold is cut by 6 dB.
    slope_ = 1.0f - 1.0f / ratio;
    attack_ = std::exp(-1.0f / (attackSeconds * kSampleRate));
    release_ = std::exp(-1.0f / (releaseSeconds * kSampleRate));
}

void Ducker::process(const float* keyL, const float* keyR, float* gain, int n)
{
    for (int i = 0; i < n; ++i) {
        float x = std::max(std::fabs(keyL[i]), std::fabs(keyR[i]));
        float coef = x > env_ ? attack_ : release_;
        env_ = x + coef * (env_ - x);
        // The dB conversion runs only every eighth sample. The smoothing below hides the resulting
        // steps.
        if ((i & 7) == 0) {
            float over = gainToDb(env_) - threshold_;
            target_ = over > 0.0f ? dbToGain(-over * slope_) : 1.0f;
        }
        gain_ += 0.15f * (target_ - gain_); // smooths the control-rate steps
        gain[i] = gain_;
    }
}

} // namespace contentgen::synth
