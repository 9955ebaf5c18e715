#pragma once

// Small signal-processing building blocks shared by the voices and effects:
// noise, fast sine, band-limited oscillators, a state-variable filter and
// envelopes. Everything is deterministic and allocation-free.

#include <cmath>
#include <cstdint>

namespace contentgen::synth {

constexpr int kSampleRate = 44100;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

inline float dbToGain(float db) { return std::pow(10.0f, db * 0.05f); }
inline float gainToDb(float g) { return 20.0f * std::log10(g > 1e-9f ? g : 1e-9f); }
inline float midiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }
inline float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// Soft saturation with unity slope at zero (a rational tanh approximation,
// exact enough for audio and cheap).
inline float softClip(float x)
{
    if (x > 3.0f)
        return 1.0f;
    if (x < -3.0f)
        return -1.0f;
    float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// sin(2 pi p) for any p, to about -100 dB: range reduction to [-0.5, 0.5)
// and an odd polynomial.
inline float sinTurns(float p)
{
    p -= std::floor(p + 0.5f);       // [-0.5, 0.5)
    float x = p * kTwoPi;            // [-pi, pi)
    // Fold into [-pi/2, pi/2] where the polynomial is accurate.
    if (x > 0.5f * kPi)
        x = kPi - x;
    else if (x < -0.5f * kPi)
        x = -kPi - x;
    float x2 = x * x;
    return x * (1.0f + x2 * (-0.16666667f + x2 * (0.0083333310f + x2 * (-0.00019840874f + x2 * 2.7525562e-6f))));
}

// xorshift32: the only random source of the synthesiser, seeded per voice.
class Noise {
public:
    explicit Noise(uint32_t seed = 0x9E3779B9u) : state_(seed ? seed : 1u) {}
    uint32_t nextBits()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [-1, 1).
    float next() { return static_cast<int32_t>(nextBits()) * (1.0f / 2147483648.0f); }
    // Uniform in [0, 1).
    float unit() { return (nextBits() >> 8) * (1.0f / 16777216.0f); }

private:
    uint32_t state_;
};

// PolyBLEP correction for a discontinuity of height 2 at phase 0.
inline float polyBlep(float t, float dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

enum class Wave : uint8_t { Saw, Square, Sine, Triangle };

// Band-limited (PolyBLEP) oscillator with a phase in turns.
struct Oscillator {
    float phase = 0.0f;

    // Inlined into per-waveform loops, where the switch folds away.
    inline __attribute__((always_inline)) float step(Wave wave, float dt)
    {
        float t = phase;
        phase += dt;
        if (phase >= 1.0f)
            phase -= 1.0f;
        switch (wave) {
        case Wave::Saw:
            return 2.0f * t - 1.0f - polyBlep(t, dt);
        case Wave::Square: {
            float v = t < 0.5f ? 1.0f : -1.0f;
            float t2 = t + 0.5f;
            if (t2 >= 1.0f)
                t2 -= 1.0f;
            return v + polyBlep(t, dt) - polyBlep(t2, dt);
        }
        case Wave::Triangle: {
            float v = t < 0.5f ? 4.0f * t - 1.0f : 3.0f - 4.0f * t;
            return v;
        }
        case Wave::Sine:
        default:
            return sinTurns(t);
        }
    }
};

// Topology-preserving state-variable filter (trapezoidal integration):
// stable under fast modulation, no denormals thanks to the flush in the
// renderer. Coefficients are set at control rate.
struct Svf {
    float ic1 = 0.0f, ic2 = 0.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;

    void set(float cutoffHz, float resonance)
    {
        float fc = cutoffHz;
        if (fc < 20.0f)
            fc = 20.0f;
        if (fc > 0.45f * kSampleRate)
            fc = 0.45f * kSampleRate;
        float g = std::tan(kPi * fc / kSampleRate);
        k = 2.0f - 2.0f * clamp01(resonance) * 0.98f;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // One sample; returns low-pass, band-pass and high-pass through the refs.
    void tick(float v0, float& low, float& band, float& high)
    {
        float v3 = v0 - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        low = v2;
        band = v1;
        high = v0 - k * v1 - v2;
    }
    float lowpass(float v0)
    {
        float l, b, h;
        tick(v0, l, b, h);
        return l;
    }
    float bandpass(float v0)
    {
        float l, b, h;
        tick(v0, l, b, h);
        return b;
    }
    float highpass(float v0)
    {
        float l, b, h;
        tick(v0, l, b, h);
        return h;
    }
};

// One-pole smoother / low-pass.
struct OnePole {
    float z = 0.0f, a = 0.0f;
    void setCutoff(float hz) { a = std::exp(-kTwoPi * hz / kSampleRate); }
    void setTime(float seconds) { a = seconds > 0.0f ? std::exp(-1.0f / (seconds * kSampleRate)) : 0.0f; }
    float process(float x)
    {
        z = x + a * (z - x);
        return z;
    }
};

// Attack-decay-sustain-release envelope: linear attack (never shorter than
// a millisecond, so notes start without a click), exponential decay and
// release towards their targets.
class Adsr {
public:
    void setup(float attack, float decay, float sustain, float release)
    {
        attackStep_ = 1.0f / ((attack > 0.001f ? attack : 0.001f) * kSampleRate);
        decayCoef_ = decay > 0.0f ? std::exp(-4.6f / (decay * kSampleRate)) : 0.0f;
        releaseCoef_ = std::exp(-4.6f / ((release > 0.002f ? release : 0.002f) * kSampleRate));
        sustain_ = sustain;
    }
    void gateOn() { stage_ = Stage::Attack; }
    void gateOff()
    {
        if (stage_ != Stage::Idle)
            stage_ = Stage::Release;
    }
    bool active() const { return stage_ != Stage::Idle; }
    bool releasing() const { return stage_ == Stage::Release; }
    float value() const { return value_; }

    float next()
    {
        switch (stage_) {
        case Stage::Attack:
            value_ += attackStep_;
            if (value_ >= 1.0f) {
                value_ = 1.0f;
                stage_ = Stage::Decay;
            }
            break;
        case Stage::Decay:
            value_ = sustain_ + (value_ - sustain_) * decayCoef_;
            if (sustain_ <= 0.0f && value_ < 1e-4f) { // a percussive note has died away
                value_ = 0.0f;
                stage_ = Stage::Idle;
            }
            break;
        case Stage::Release:
            value_ *= releaseCoef_;
            if (value_ < 1e-4f) {
                value_ = 0.0f;
                stage_ = Stage::Idle;
            }
            break;
        case Stage::Idle:
            break;
        }
        return value_;
    }

private:
    enum class Stage : uint8_t { Idle, Attack, Decay, Release };
    Stage stage_ = Stage::Idle;
    float value_ = 0.0f;
    float attackStep_ = 1.0f, decayCoef_ = 0.0f, releaseCoef_ = 0.0f, sustain_ = 1.0f;
};

// Exponential decay from 1 with a short linear ramp-in (drums).
struct Decay {
    float value = 0.0f, coef = 0.0f, ramp = 0.0f, rampStep = 1.0f;
    void start(float seconds, float rampSeconds = 0.0003f)
    {
        coef = std::exp(-6.9f / (seconds * kSampleRate)); // -60 dB after `seconds`
        value = 1.0f;
        ramp = 0.0f;
        rampStep = 1.0f / (rampSeconds * kSampleRate + 1.0f);
    }
    // Silent for good (the ramp-in may still make the first output small).
    bool done() const { return value < 1e-4f; }
    float next()
    {
        float out = value * (ramp < 1.0f ? ramp : 1.0f);
        ramp += rampStep;
        value *= coef;
        return out;
    }
};

// Equal-power pan: pan in [-1, 1].
inline void panGains(float pan, float& left, float& right)
{
    float p = (clamp01(0.5f * (pan + 1.0f))) * 0.5f * kPi;
    left = std::cos(p) * 1.41421356f;
    right = std::sin(p) * 1.41421356f;
}

} // namespace contentgen::synth
