#pragma once

// Time-based effects and dynamics for the mixer: a tempo-synced ping-pong
// delay, a feedback-delay-network reverb and a side-chain ducker.

#include "synth/Dsp.h"

#include <array>
#include <vector>

namespace contentgen::synth {

// Ping-pong delay: the left echo feeds the right one and back, each pass a
// little darker and thinner.
class PingPongDelay {
public:
    void setup(int delaySamples, float feedback, float lowCutHz = 250.0f, float highCutHz = 5000.0f);
    void setFeedback(float feedback) { feedback_ = feedback; }
    // in: mono send; adds the echoes into outL/outR.
    void process(const float* in, float* outL, float* outR, int n);

private:
    std::vector<float> left_, right_;
    int pos_ = 0, length_ = 1;
    float feedback_ = 0.4f;
    Svf lowCutL_, lowCutR_, highCutL_, highCutR_;
};

// Eight-line feedback delay network with input diffusion, per-line damping
// and a Hadamard mixing matrix.
class Reverb {
public:
    void setup(float size, float decaySeconds, float dampingHz, float preDelaySeconds);
    void setDecay(float decaySeconds);
    void process(const float* inL, const float* inR, float* outL, float* outR, int n);

private:
    static constexpr int kLines = 8;
    // Delay lines are powers of two long and read `length` behind the
    // write position, so that wrapping is a mask instead of a branch.
    struct Line {
        std::vector<float> buffer;
        unsigned mask = 0, length = 1;
        float gain = 0.0f;
        OnePole damp;
    };
    struct Allpass {
        std::vector<float> buffer;
        unsigned mask = 0, length = 1;
        float coef = 0.6f;
        float process(float x, unsigned pos)
        {
            float d = buffer[(pos - length) & mask];
            float y = d - coef * x;
            buffer[pos & mask] = x + coef * y;
            return y;
        }
    };
    std::array<Line, kLines> lines_;
    std::array<Allpass, 4> diffuseL_, diffuseR_;
    std::vector<float> preL_, preR_;
    int prePos_ = 0;
    unsigned pos_ = 0; // write position shared by the lines and diffusers
    float decay_ = 2.0f;
};

// Side-chain compressor gain computer: follows the key signal's level and
// turns it into a gain between 0 and 1 (1 = untouched).
class Ducker {
public:
    void setup(float thresholdDb, float ratio, float attackSeconds, float releaseSeconds);
    void process(const float* keyL, const float* keyR, float* gain, int n);

private:
    float threshold_ = -24.0f, slope_ = 0.75f;
    float attack_ = 0.0f, release_ = 0.0f, env_ = 0.0f, gain_ = 1.0f, target_ = 1.0f;
};

} // namespace contentgen::synth
