/*
 * Instruments turn a NoteOn into a Voice, and the mixer calls render on each live voice block
 * after block. Every render adds, never overwrites, n samples into the left and right buffers, and
 * returns false once the voice is silent so the caller can discard it. Each voice holds a
 * reference to its instrument's patch, so the instrument must outlive its voices. Pitched voices
 * hold until n.gateSamples and then release, while drum voices are one-shots that end when their
 * decays are done. Random parts come from Noise generators seeded by note.seed, so a note renders
 * the same way each time.
 */
#include "synth/Voices.h"

#include <algorithm>

namespace contentgen::synth {

namespace {

// Glide, vibrato, filter cutoff and choir vibrato are recomputed once per this many samples rather
// than every sample. The value also bounds the subtractive voice's run length, and with it the
// size of its scratch buffers.
constexpr int kControlInterval = 16; // samples between modulation updates

// There are 1200 cents per octave: +1200 gives a ratio of 2 and -1200 gives 0.5.
float centsToRatio(float cents) { return std::exp2(cents / 1200.0f); }

// --- Subtractive ---------------------------------------------------------------

class SubtractiveVoice : public Voice {
public:
    // The per-voice Noise is seeded from the note's seed and also supplies the random start
    // phases, so equal seeds sound identical.
    SubtractiveVoice(const SubtractivePatch& p, const NoteOn& n) : p_(p), noise_(n.seed * 747796405u + 1u)
    {
        float hz = midiToHz(n.note);
        for (const OscSpec& o : p.osc) {
            // Oscillators with no level are left out entirely, so count_ counts only the audible
            // ones.
            if (o.level <= 0.0f)
                continue;
            Osc& dst = osc_[count_++];
            dst.wave = o.wave;
            // Phase increment in turns per sample: the note frequency transposed by semitones and
            // detune. Example: 12 semitones with no detune doubles the note's frequency.
            dst.baseDt = hz * std::exp2(o.semitones / 12.0f) * centsToRatio(o.detuneCents) / kSampleRate;
            dst.level = o.level;
            dst.osc.phase = noise_.unit();
            float l, r;
            panGains(std::clamp(n.pan + o.pan, -1.0f, 1.0f), l, r);
            dst.left = l;
            dst.right = r;
            // A single panned oscillator switches the whole voice to the two-channel path.
            // Otherwise only the left buffer is filtered, and osc_[0]'s pan gains place it.
            stereo_ = stereo_ || o.pan != 0.0f;
        }
        panGains(n.pan, noiseLeft_, noiseRight_);
        // Cutoff offsets add in octaves. With keyTrack 1, note 72 raises the cutoff one octave;
        // velocity 0.5 with velocityToCutoff 2 lowers it one.
        float keyOctaves = (n.note - 60.0f) / 12.0f * p.keyTrack;
        float velOctaves = (n.velocity - 1.0f) * p.velocityToCutoff;
        baseCutoff_ = p.cutoffHz * std::exp2(keyOctaves + velOctaves + n.brightness);
        amp_.setup(p.aAttack, p.aDecay, p.aSustain, p.aRelease);
        fenv_.setup(p.fAttack, p.fDecay, p.fSustain, p.fRelease);
        amp_.gateOn();
        fenv_.gateOn();
        gate_ = n.gateSamples;
        gain_ = p.level * n.velocity;
        glide_ = p.glideFromSemis;
        // glide_ starts at glideFromSemis and is multiplied by this once per control update, so it
        // falls by a factor of e every glideTime seconds. With a glide time of 0, the offset lasts
        // only the first control interval.
        glideCoef_ = p.glideTime > 0.0f ? std::exp(-static_cast<float>(kControlInterval) / (p.glideTime * kSampleRate)) : 0.0f;
        // drive_ runs from 1 to 5. driveNorm_ is chosen so that an input of 0.5 still comes out at
        // 0.5 after softClip.
        drive_ = 1.0f + 4.0f * p.drive;
        driveNorm_ = p.drive > 0.0f ? 1.0f / softClip(drive_ * 0.5f) * 0.5f : 1.0f;
    }

    // Works in runs of samples that share one control update and one side
    // of the gate, one pass per stage, so that the inner loops stay simple.
    bool render(float* left, float* right, int n) override
    {
        float bufL[kControlInterval], bufR[kControlInterval];
        int i = 0;
        while (i < n) {
            if (ctrl_ == 0)
                control();
            // Runs are cut at the gate, so the gate closes on exactly sample gate_. A gate of 0
            // releases on the first sample.
            if (age_ == gate_) {
                amp_.gateOff();
                fenv_.gateOff();
            }
            // A run never crosses a control update or the gate. Since ctrl_ is at most
            // kControlInterval, m always fits the 16-sample buffers.
            int m = std::min(n - i, ctrl_);
            if (age_ < gate_)
                m = std::min(m, gate_ - age_);
            std::fill(bufL, bufL + m, 0.0f);
            if (stereo_)
                std::fill(bufR, bufR + m, 0.0f);
            for (int o = 0; o < count_; ++o) {
                Osc& osc = osc_[o];
                float v[kControlInterval];
                oscillatorRun(osc, v, m);
                if (stereo_) {
                    for (int k = 0; k < m; ++k) {
                        bufL[k] += v[k] * osc.left;
                        bufR[k] += v[k] * osc.right;
                    }
                } else {
                    for (int k = 0; k < m; ++k)
                        bufL[k] += v[k];
                }
            }
            // In the stereo path the noise follows the note's pan. In the mono path it is placed
            // later with osc_[0]'s pan, like everything else.
            if (p_.noise > 0.0f) {
                for (int k = 0; k < m; ++k) {
                    float nz = noise_.next() * p_.noise;
                    if (stereo_) {
                        bufL[k] += nz * noiseLeft_;
                        bufR[k] += nz * noiseRight_;
                    } else {
                        bufL[k] += nz;
                    }
                }
            }
            if (p_.drive > 0.0f) {
                for (int k = 0; k < m; ++k)
                    bufL[k] = softClip(bufL[k] * drive_) * driveNorm_;
                if (stereo_)
                    for (int k = 0; k < m; ++k)
                        bufR[k] = softClip(bufR[k] * drive_) * driveNorm_;
            }
            filterRun(filterL_, bufL, m);
            if (stereo_)
                filterRun(filterR_, bufR, m);
            // In the mono path both outputs read bufL and take osc_[0]'s pan gains. In the stereo
            // path, panning was already applied per oscillator.
            const float panL = stereo_ ? 1.0f : osc_[0].left;
            const float panR = stereo_ ? 1.0f : osc_[0].right;
            const float* srcR = stereo_ ? bufR : bufL;
            for (int k = 0; k < m; ++k) {
                // The filter envelope advances every sample but is read only in control(), so it
                // moves the cutoff in 16-sample steps.
                fenv_.next();
                float a = amp_.next() * gain_;
                left[i + k] += bufL[k] * a * panL;
                right[i + k] += srcR[k] * a * panR;
            }
            age_ += m;
            ctrl_ -= m;
            i += m;
            // The end of the voice is checked once per run, so the last run is added in full even
            // if the amp envelope finished inside it.
            if (!amp_.active())
                return false;
        }
        return true;
    }

private:
    struct Osc {
        Oscillator osc;
        Wave wave = Wave::Saw;
        float baseDt = 0.0f, dt = 0.0f, level = 0.0f, left = 1.0f, right = 1.0f;
    };

    // The wave is switched outside the loop, so each inner loop calls step with a constant wave.
    static void oscillatorRun(Osc& o, float* out, int m)
    {
        switch (o.wave) {
        case Wave::Saw:
            for (int k = 0; k < m; ++k)
                out[k] = o.osc.step(Wave::Saw, o.dt) * o.level;
            break;
        case Wave::Square:
            for (int k = 0; k < m; ++k)
                out[k] = o.osc.step(Wave::Square, o.dt) * o.level;
            break;
        case Wave::Sine:
            for (int k = 0; k < m; ++k)
                out[k] = o.osc.step(Wave::Sine, o.dt) * o.level;
            break;
        case Wave::Triangle:
            for (int k = 0; k < m; ++k)
                out[k] = o.osc.step(Wave::Triangle, o.dt) * o.level;
            break;
        }
    }

    void filterRun(Svf& f, float* x, int m)
    {
        switch (p_.filter) {
        case FilterMode::BandPass:
            for (int k = 0; k < m; ++k)
                x[k] = f.bandpass(x[k]);
            break;
        case FilterMode::HighPass:
            for (int k = 0; k < m; ++k)
                x[k] = f.highpass(x[k]);
            break;
        case FilterMode::LowPass:
        // Any filter mode not listed falls back to low-pass.
        default:
            for (int k = 0; k < m; ++k)
                x[k] = f.lowpass(x[k]);
            break;
        }
    }

    void control()
    {
        ctrl_ = kControlInterval;
        float semis = glide_;
        glide_ *= glideCoef_;
        if (p_.vibratoCents > 0.0f) {
            float t = static_cast<float>(age_) / kSampleRate;
            // Vibrato depth, in semitones, ramps from 0 at vibratoDelay to full half a second
            // later. The vibrato phase advances by one control interval per update.
            float depth = clamp01((t - p_.vibratoDelay) * 2.0f) * p_.vibratoCents / 100.0f;
            vibPhase_ += p_.vibratoHz * kControlInterval / kSampleRate;
            semis += depth * sinTurns(vibPhase_);
        }
        float ratio = semis != 0.0f ? std::exp2(semis / 12.0f) : 1.0f;
        for (int o = 0; o < count_; ++o)
            osc_[o].dt = std::min(osc_[o].baseDt * ratio, 0.45f);
        float cutoff = baseCutoff_ * std::exp2(p_.filterEnvOctaves * fenv_.value());
        filterL_.set(cutoff, p_.resonance);
        // The right filter copies the left one's coefficients instead of making a second set call.
        // Only its state stays separate.
        filterR_.a1 = filterL_.a1;
        filterR_.a2 = filterL_.a2;
        filterR_.a3 = filterL_.a3;
        filterR_.k = filterL_.k;
    }

    // A reference to the instrument's patch, which must outlive the voice.
    const SubtractivePatch& p_;
    Noise noise_;
    std::array<Osc, 4> osc_{};
    int count_ = 0;
    bool stereo_ = false;
    float noiseLeft_ = 1.0f, noiseRight_ = 1.0f;
    Svf filterL_, filterR_;
    Adsr amp_, fenv_;
    float baseCutoff_ = 1000.0f, gain_ = 0.0f, glide_ = 0.0f, glideCoef_ = 0.0f, vibPhase_ = 0.0f;
    float drive_ = 1.0f, driveNorm_ = 1.0f;
    int gate_ = 0, age_ = 0, ctrl_ = 0;
};

// --- FM --------------------------------------------------------------------------

class FmVoice : public Voice {
public:
    FmVoice(const FmPatch& p, const NoteOn& n) : p_(p)
    {
        float hz = midiToHz(n.note);
        // Half the detune goes each way. With detuneCents 10, the left carrier sits 5 cents below
        // the note and the right 5 cents above.
        float spread = centsToRatio(p.detuneCents * 0.5f);
        carDtL_ = hz / spread / kSampleRate;
        carDtR_ = hz * spread / kSampleRate;
        modDt_ = (p.fixedModHz > 0.0f ? p.fixedModHz : hz * p.ratio) / kSampleRate;
        // Velocity scales the modulation index from half its value (velocity 0) to the full value
        // (velocity 1).
        index_ = p.index * (0.5f + 0.5f * n.velocity);
        // After indexDecay seconds, indexEnv_ has fallen by e^-6.9, about 0.001. The effective
        // index therefore moves from index_ toward index_ * indexSustain.
        indexCoef_ = std::exp(-6.9f / (p.indexDecay * kSampleRate));
        env_.setup(p.attack, p.decay, p.sustain, p.release);
        env_.gateOn();
        gate_ = n.gateSamples;
        panGains(n.pan, panL_, panR_);
        gain_ = p.level * n.velocity;
    }

    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            // The gate check comes before ++age_, so the release starts on sample gate_.
            if (age_ == gate_)
                env_.gateOff();
            ++age_;
            float idx = index_ * (p_.indexSustain + (1.0f - p_.indexSustain) * indexEnv_);
            indexEnv_ *= indexCoef_;
            // Feedback uses the previous modulator output, which puts one sample of delay in the
            // loop.
            float m = sinTurns(modPhase_ + p_.feedback * lastMod_);
            lastMod_ = m;
            modPhase_ += modDt_;
            modPhase_ -= std::floor(modPhase_);
            // Dividing by 2π turns the index, which is in radians, into the turns the phases are
            // kept in.
            float pm = idx * m * (1.0f / kTwoPi);
            float l = sinTurns(carL_ + pm);
            // Without detune, the right channel reuses the left sample.
            float r = p_.detuneCents != 0.0f ? sinTurns(carR_ + pm) : l;
            if (p_.second > 0.0f) {
                l += p_.second * sinTurns(2.0f * carL_ + pm);
                r += p_.second * sinTurns(2.0f * carR_ + pm);
            }
            // Phases are wrapped into [0, 1) with floor so that float precision holds up over long
            // notes.
            carL_ += carDtL_;
            carL_ -= std::floor(carL_);
            carR_ += carDtR_;
            carR_ -= std::floor(carR_);
            float a = env_.next() * gain_;
            left[i] += l * a * panL_;
            right[i] += r * a * panR_;
            if (!env_.active())
                return false;
        }
        return true;
    }

private:
    const FmPatch& p_;
    Adsr env_;
    float carL_ = 0.0f, carR_ = 0.0f, modPhase_ = 0.0f, lastMod_ = 0.0f;
    float carDtL_ = 0.0f, carDtR_ = 0.0f, modDt_ = 0.0f;
    float index_ = 0.0f, indexEnv_ = 1.0f, indexCoef_ = 0.0f;
    float panL_ = 1.0f, panR_ = 1.0f, gain_ = 0.0f;
    int gate_ = 0, age_ = 0;
};

// --- Drums -------------------------------------------------------------------------

// Base for one-shot sounds that end when their envelope has decayed.
class DrumVoice : public Voice {
protected:
    // The two Noise generators get different seeds from the same note seed. This lets the sides
    // carry different noise while staying repeatable.
    DrumVoice(const DrumPatch& p, const NoteOn& n) : p_(p), n_(n), noise_(n.seed * 2654435761u + 7u), noise2_(n.seed * 40503u + 99u)
    {
        panGains(n.pan, panL_, panR_);
        gain_ = p.level * n.velocity;
    }
    const DrumPatch& p_;
    // n_ is a copy of the note, whereas the patch is held by reference.
    NoteOn n_;
    Noise noise_, noise2_;
    float panL_ = 1.0f, panR_ = 1.0f, gain_ = 1.0f;
    int age_ = 0;
};

class KickVoice : public DrumVoice {
public:
    KickVoice(const DrumPatch& p, const NoteOn& n) : DrumVoice(p, n)
    {
        endHz_ = midiToHz(n.note);
        // The pitch sweep starts 3.5 to 5.5 times above the note, for tone 0 to 1. It falls toward
        // the note with the 28 ms time constant set by pitchCoef_.
        startHz_ = endHz_ * (3.5f + 2.0f * p.tone);
        pitchCoef_ = std::exp(-1.0f / (0.028f * kSampleRate));
        amp_.start(p.decay, 0.0002f);
        click_.start(0.006f, 0.0001f);
        clickFilter_.set(3500.0f, 0.3f);
    }
    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            float hz = endHz_ + (startHz_ - endHz_) * pitchEnv_;
            pitchEnv_ *= pitchCoef_;
            phase_ += hz / kSampleRate;
            float body = sinTurns(phase_);
            float a = amp_.next();
            // The click is band-passed noise under its own 6 ms decay, and it gets louder with
            // tone.
            float c = clickFilter_.bandpass(noise_.next()) * click_.next() * (0.6f + p_.tone);
            // Body and click are summed and driven into softClip before gain is applied.
            float s = softClip((body * a * 1.3f + c) * 1.2f) * gain_;
            left[i] += s * panL_;
            right[i] += s * panR_;
            // Only the body envelope decides when the voice ends.
            if (amp_.done())
                return false;
        }
        return true;
    }

private:
    float startHz_, endHz_, pitchEnv_ = 1.0f, pitchCoef_, phase_ = 0.0f;
    Decay amp_, click_;
    Svf clickFilter_;
};

class SnareVoice : public DrumVoice {
public:
    SnareVoice(const DrumPatch& p, const NoteOn& n) : DrumVoice(p, n)
    {
        hz_ = midiToHz(n.note);
        body_.start(0.09f);
        noiseEnv_.start(p.decay);
        hp_.set(1200.0f, 0.1f);
        hp2_.set(1200.0f, 0.1f);
        lp_.set(4000.0f + 6000.0f * p.tone, 0.1f);
        lp2_.set(4000.0f + 6000.0f * p.tone, 0.1f);
    }
    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            float b = body_.next();
            // The body envelope also bends the pitch, from 1.5 times the note at the strike down
            // to the note itself.
            float pitch = 1.0f + 0.5f * b;
            ph1_ += hz_ * pitch / kSampleRate;
            ph2_ += hz_ * 1.84f * pitch / kSampleRate;
            float tone = (sinTurns(ph1_) + 0.5f * sinTurns(ph2_)) * b * 0.7f;
            float e = noiseEnv_.next();
            // Each side band-limits its own noise between the 1200 Hz high-pass and a low-pass of
            // 4 to 10 kHz. The noise thus differs between the sides while the tone is shared.
            float nl = lp_.lowpass(hp_.highpass(noise_.next())) * e;
            float nr = lp2_.lowpass(hp2_.highpass(noise2_.next())) * e;
            left[i] += (tone + nl) * gain_ * panL_;
            right[i] += (tone + nr) * gain_ * panR_;
            // The voice ends only when both the body and the noise have decayed.
            if (noiseEnv_.done() && body_.done())
                return false;
        }
        return true;
    }

private:
    float hz_, ph1_ = 0.0f, ph2_ = 0.0f;
    Decay body_, noiseEnv_;
    Svf hp_, hp2_, lp_, lp2_;
};

class ClapVoice : public DrumVoice {
public:
    ClapVoice(const DrumPatch& p, const NoteOn& n) : DrumVoice(p, n)
    {
        bpL_.set(1100.0f + 800.0f * p.tone, 0.55f);
        bpR_.set(1250.0f + 800.0f * p.tone, 0.55f);
        tail_.start(p.decay);
    }
    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            // Three quick bursts, then the tail.
            float t = static_cast<float>(age_) / kSampleRate;
            // Bursts start every 11 ms, and each falls as exp(-350 u), to about 2% by its end.
            // Where bursts overlap, the strongest one wins.
            float burst = 0.0f;
            for (int k = 0; k < 3; ++k) {
                float u = t - 0.011f * k;
                if (u >= 0.0f && u < 0.011f)
                    burst = std::max(burst, std::exp(-u * 350.0f));
            }
            // The burst shape is used for the first 22 ms. tail_ is advanced only from then on, so
            // its decay begins at 22 ms.
            float e = t >= 0.022f ? tail_.next() : burst;
            ++age_;
            // Saturated: hand claps are dense, not spiky.
            float l = softClip(bpL_.bandpass(noise_.next()) * e * 3.5f);
            float r = softClip(bpR_.bandpass(noise2_.next()) * e * 3.5f);
            left[i] += l * gain_ * panL_;
            right[i] += r * gain_ * panR_;
            // The voice can end only after 30 ms, and only once the tail is done.
            if (t > 0.03f && tail_.done())
                return false;
        }
        return true;
    }

private:
    Svf bpL_, bpR_;
    Decay tail_;
};

// Six detuned square waves, the classic metallic cymbal source.
class MetallicSource {
public:
    void setup(float scale)
    {
        // Each entry times scale gives one square wave's frequency in Hz.
        static const float kRatios[6] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
        for (int i = 0; i < 6; ++i)
            dt_[i] = kRatios[i] * scale / kSampleRate;
    }
    float next()
    {
        float s = 0.0f;
        for (int i = 0; i < 6; ++i) {
            ph_[i] += dt_[i];
            if (ph_[i] >= 1.0f)
                ph_[i] -= 1.0f;
            // Each square is +1 for the first half of its cycle and -1 for the second. Dividing
            // the sum by 6 keeps it within [-1, 1].
            s += ph_[i] < 0.5f ? 1.0f : -1.0f;
        }
        return s * (1.0f / 6.0f);
    }

private:
    // Staggered start phases keep the six squares from switching together on the first samples.
    float ph_[6] = {0.0f, 0.13f, 0.29f, 0.41f, 0.57f, 0.73f};
    float dt_[6] = {};
};

class HatVoice : public DrumVoice {
public:
    HatVoice(const DrumPatch& p, const NoteOn& n, bool open) : DrumVoice(p, n)
    {
        metal_.setup(1.0f + 0.6f * p.tone);
        // Closed hats decay four times faster than open ones.
        env_.start(open ? p.decay : p.decay * 0.25f, 0.0002f);
        bp_.set(9000.0f + 2000.0f * p.tone, 0.3f);
        hp_.set(7000.0f, 0.1f);
        hp2_.set(7500.0f, 0.1f);
    }
    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            float e = env_.next();
            float m = bp_.bandpass(metal_.next()) * 1.5f;
            float l = softClip(hp_.highpass(m + 0.5f * noise_.next()) * e * 2.0f);
            float r = softClip(hp2_.highpass(m + 0.5f * noise2_.next()) * e * 2.0f);
            left[i] += l * gain_ * panL_;
            right[i] += r * gain_ * panR_;
            if (env_.done())
                return false;
        }
        return true;
    }

private:
    MetallicSource metal_;
    Decay env_;
    Svf bp_, hp_, hp2_;
};

class TomVoice : public DrumVoice {
public:
    TomVoice(const DrumPatch& p, const NoteOn& n) : DrumVoice(p, n)
    {
        hz_ = midiToHz(n.note);
        env_.start(p.decay, 0.0003f);
        lp_.set(2500.0f, 0.1f);
    }
    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            float e = env_.next();
            // bend_ shrinks by a factor of 0.99985 per sample. This takes the pitch from 1.6 times
            // the note down to the note, and fades the noise with it.
            bend_ *= 0.99985f;
            phase_ += hz_ * (1.0f + 0.6f * bend_) / kSampleRate;
            float s = (sinTurns(phase_) + 0.15f * lp_.lowpass(noise_.next()) * bend_) * e * gain_;
            left[i] += s * panL_;
            right[i] += s * panR_;
            if (env_.done())
                return false;
        }
        return true;
    }

private:
    float hz_, phase_ = 0.0f, bend_ = 1.0f;
    Decay env_;
    Svf lp_;
};

class CrashVoice : public DrumVoice {
public:
    CrashVoice(const DrumPatch& p, const NoteOn& n) : DrumVoice(p, n)
    {
        // Left and right use differently scaled metal sources and filters, so the two sides
        // differ.
        metalL_.setup(2.1f + p.tone);
        metalR_.setup(2.3f + p.tone);
        env_.start(p.decay, 0.0004f);
        hpL_.set(3500.0f, 0.15f);
        hpR_.set(3700.0f, 0.15f);
        lpL_.set(12000.0f, 0.1f);
        lpR_.set(12000.0f, 0.1f);
    }
    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            float e = env_.next();
            float sparkle = 1.0f + 2.0f * e * e; // bright at the strike, darker later
            float l = lpL_.lowpass(hpL_.highpass(0.7f * metalL_.next() + noise_.next()) * sparkle);
            float r = lpR_.lowpass(hpR_.highpass(0.7f * metalR_.next() + noise2_.next()) * sparkle);
            left[i] += l * e * gain_ * panL_;
            right[i] += r * e * gain_ * panR_;
            if (env_.done())
                return false;
        }
        return true;
    }

private:
    MetallicSource metalL_, metalR_;
    Decay env_;
    Svf hpL_, hpR_, lpL_, lpR_;
};

// Struck metal: decaying inharmonic partials excited by a short noise burst.
class MetalVoice : public DrumVoice {
public:
    MetalVoice(const DrumPatch& p, const NoteOn& n) : DrumVoice(p, n)
    {
        static const float kRatios[kModes] = {1.0f, 2.76f, 5.40f, 8.93f, 13.34f, 1.5f, 3.93f, 7.1f};
        static const float kLevels[kModes] = {1.0f, 0.7f, 0.45f, 0.3f, 0.2f, 0.35f, 0.3f, 0.2f};
        float f0 = midiToHz(n.note);
        for (int k = 0; k < kModes; ++k) {
            // Each mode's frequency is jittered by 0.004 times a noise sample, then capped at 0.45
            // of the sample rate.
            float hz = f0 * kRatios[k] * (1.0f + 0.004f * noise_.next());
            if (hz > 0.45f * kSampleRate)
                hz = 0.45f * kSampleRate;
            float w = kTwoPi * hz / kSampleRate;
            // Mode k has fallen by e^-6.9, about 60 dB, after t60 seconds. With tone below 1,
            // higher modes die faster; at tone 0, mode 4 lasts decay / 2.4.
            float t60 = p.decay / (1.0f + 0.35f * k * (1.0f - p.tone));
            float r = std::exp(-6.9f / (t60 * kSampleRate));
            // Each mode is a two-pole resonator with pole radius r and angle w. Seeding y1 with
            // level * sin(w) and y2 with 0 starts it ringing as a decaying sine, with no input
            // needed.
            c1_[k] = 2.0f * r * std::cos(w);
            c2_[k] = -r * r;
            y1_[k] = kLevels[k] * std::sin(w);
            y2_[k] = 0.0f;
            float pl, pr;
            // Modes alternate 0.35 to the left and right of the note's pan.
            panGains((k % 2 ? 0.35f : -0.35f) + n.pan, pl, pr);
            left_[k] = pl;
            right_[k] = pr;
        }
        strike_.start(0.012f, 0.0001f);
        strikeFilter_.set(f0 * 6.0f, 0.3f);
        thump_.start(0.08f, 0.0002f);
        thumpHz_ = f0 * 0.5f;
    }
    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            float l = 0.0f, r = 0.0f;
            for (int k = 0; k < kModes; ++k) {
                float y = c1_[k] * y1_[k] + c2_[k] * y2_[k];
                y2_[k] = y1_[k];
                y1_[k] = y;
                l += y * left_[k];
                r += y * right_[k];
            }
            float st = strikeFilter_.bandpass(noise_.next()) * strike_.next() * 1.5f;
            thumpPhase_ += thumpHz_ / kSampleRate;
            float th = sinTurns(thumpPhase_) * thump_.next() * 0.6f;
            l = (l * 0.5f + st + th) * gain_;
            r = (r * 0.5f + st + th) * gain_;
            left[i] += l;
            right[i] += r;
            ++age_;
        }
        // The slowest mode decides when the voice is silent.
        float level = std::fabs(y1_[0]) + std::fabs(y2_[0]) + std::fabs(y1_[5]) + std::fabs(y1_[1]);
        // The voice lives at least a tenth of a second regardless of level. It is checked only
        // once per block, so it always ends on a block boundary.
        return age_ < kSampleRate / 10 || level > 1e-4f;
    }

private:
    static constexpr int kModes = 8;
    float c1_[kModes], c2_[kModes], y1_[kModes], y2_[kModes], left_[kModes], right_[kModes];
    Decay strike_, thump_;
    Svf strikeFilter_;
    float thumpHz_ = 50.0f, thumpPhase_ = 0.0f;
};

// Section hit: a falling sub boom, a noise burst that darkens, and a thud.
class ImpactVoice : public DrumVoice {
public:
    ImpactVoice(const DrumPatch& p, const NoteOn& n) : DrumVoice(p, n)
    {
        hz_ = midiToHz(n.note);
        boom_.start(p.decay, 0.0002f);
        burst_.start(p.decay * 0.6f, 0.0002f);
    }
    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            // Every 16 samples the cutoff is recomputed, falling from 9200 Hz toward 200 Hz. It
            // falls at a rate of 4 per second at tone 0 and 1.5 per second at tone 1.
            if ((age_ & 15) == 0) {
                float t = static_cast<float>(age_) / kSampleRate;
                float cut = 200.0f + 9000.0f * std::exp(-t * (4.0f - 2.5f * p_.tone));
                lpL_.set(cut, 0.2f);
                lpR_.set(cut * 1.05f, 0.2f);
            }
            // drop_ decays every sample, so the boom starts three times above the note and falls
            // toward it.
            drop_ *= 0.99993f;
            phase_ += hz_ * (1.0f + 2.0f * drop_) / kSampleRate;
            float b = boom_.next();
            float body = sinTurns(phase_) * b;
            float e = burst_.next();
            float l = lpL_.lowpass(noise_.next()) * e * 0.8f;
            float r = lpR_.lowpass(noise2_.next()) * e * 0.8f;
            left[i] += softClip((body + l) * 1.1f) * gain_;
            right[i] += softClip((body + r) * 1.1f) * gain_;
            ++age_;
            if (boom_.done() && burst_.done())
                return false;
        }
        return true;
    }

private:
    float hz_, phase_ = 0.0f, drop_ = 1.0f;
    Decay boom_, burst_;
    Svf lpL_, lpR_;
};

// Noise and a pitched tone rising over the gate, cut off after it with a
// short fade (the downbeat it leads to takes over).
class RiserVoice : public DrumVoice {
public:
    RiserVoice(const DrumPatch& p, const NoteOn& n) : DrumVoice(p, n)
    {
        // Kept at least 1 so that the progress x = age / length never divides by zero.
        length_ = std::max(n.gateSamples, 1);
        hz_ = midiToHz(n.note);
        fade_ = std::exp(-1.0f / (0.04f * kSampleRate));
    }
    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            float x = std::min(static_cast<float>(age_) / length_, 1.0f);
            if ((age_ & 15) == 0) {
                // Every 16 samples the band-pass moves from 250 Hz at the start toward 250 *
                // 2^5.5, about 11.3 kHz, at the gate. Over the same span the tone rises two
                // octaves.
                float cut = 250.0f * std::exp2(x * 5.5f);
                bpL_.set(cut, 0.55f + 0.3f * p_.tone);
                bpR_.set(cut * 1.07f, 0.55f + 0.3f * p_.tone);
                dt_ = hz_ * std::exp2(x * 2.0f) / kSampleRate;
            }
            // During the gate the level rises as x cubed. From the gate on, out_ falls with a 40
            // ms time constant and reaches 1e-4 after about 0.37 s, at which point the voice ends.
            float level = x * x * x;
            if (age_ >= length_) {
                out_ *= fade_;
                level = out_;
            }
            ++age_;
            ph_ += dt_;
            ph_ -= std::floor(ph_);
            // A polyBLEP-corrected saw scaled by tone, so tone 0 leaves only noise.
            float tone = (2.0f * ph_ - 1.0f - polyBlep(ph_, dt_)) * 0.12f * p_.tone;
            float l = (bpL_.bandpass(noise_.next()) + tone) * level;
            float r = (bpR_.bandpass(noise2_.next()) + tone) * level;
            left[i] += l * gain_;
            right[i] += r * gain_;
            if (age_ > length_ && out_ < 1e-4f)
                return false;
        }
        return true;
    }

private:
    int length_;
    float hz_, dt_ = 0.0f, ph_ = 0.0f, out_ = 1.0f, fade_;
    Svf bpL_, bpR_;
};

class ChuffVoice : public DrumVoice {
public:
    ChuffVoice(const DrumPatch& p, const NoteOn& n) : DrumVoice(p, n)
    {
        env_.start(p.decay, 0.001f);
        bp_.set(600.0f + 2400.0f * p.tone, 0.45f);
        low_.set(180.0f, 0.3f);
    }
    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            float e = env_.next();
            float x = noise_.next();
            // Band-passed noise (600 to 3000 Hz, set by tone) is summed with a 180 Hz low-passed
            // part of the same noise sample.
            float s = (bp_.bandpass(x) * 1.2f + low_.lowpass(x) * 1.5f) * e * gain_;
            left[i] += s * panL_;
            right[i] += s * panR_;
            if (env_.done())
                return false;
        }
        return true;
    }

private:
    Decay env_;
    Svf bp_, low_;
};

// Electric crackle: random sparks over a mains-like buzz, both decaying.
class ZapVoice : public DrumVoice {
public:
    ZapVoice(const DrumPatch& p, const NoteOn& n) : DrumVoice(p, n)
    {
        env_.start(p.decay, 0.0005f);
        hz_ = midiToHz(n.note);
        hp_.set(900.0f, 0.2f);
        bp_.set(2500.0f + 3000.0f * p.tone, 0.5f);
    }
    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            float e = env_.next();
            // A new spark can start only once the previous one has run out. Testing against 0.004
            // + 0.02 * e makes sparks more frequent while the envelope is high. Each spark lasts
            // 20 samples plus 200 times a unit noise value.
            if (spark_ <= 0 && noise_.unit() < 0.004f + 0.02f * e)
                spark_ = 20 + static_cast<int>(noise_.unit() * 200.0f);
            float crackle = spark_ > 0 ? bp_.bandpass(noise2_.next()) * 2.0f : 0.0f;
            // spark_ keeps counting below zero between sparks; only whether it is <= 0 matters.
            --spark_;
            ph_ += hz_ / kSampleRate;
            ph_ -= std::floor(ph_);
            float saw = 2.0f * ph_ - 1.0f - polyBlep(ph_, hz_ / kSampleRate);
            // The saw is overdriven through softClip and then high-passed at 900 Hz.
            float buzz = hp_.highpass(softClip(saw * 3.0f)) * 0.5f;
            float s = (crackle + buzz) * e * gain_;
            left[i] += s * panL_;
            right[i] += s * panR_;
            if (env_.done())
                return false;
        }
        return true;
    }

private:
    Decay env_;
    float hz_, ph_ = 0.0f;
    int spark_ = 0;
    Svf hp_, bp_;
};

class TickVoice : public DrumVoice {
public:
    TickVoice(const DrumPatch& p, const NoteOn& n) : DrumVoice(p, n)
    {
        env_.start(p.decay, 0.0001f);
        // A resonant band-pass at the note's frequency gives the tick its pitch.
        bp_.set(midiToHz(n.note), 0.8f);
    }
    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            float e = env_.next();
            float s = bp_.bandpass(noise_.next()) * e * gain_ * 3.0f;
            left[i] += s * panL_;
            right[i] += s * panR_;
            if (env_.done())
                return false;
        }
        return true;
    }

private:
    Decay env_;
    Svf bp_;
};

// --- Choir ---------------------------------------------------------------------------

class ChoirVoice : public Voice {
public:
    ChoirVoice(const ChoirPatch& p, const NoteOn& n) : p_(p), noise_(n.seed * 1664525u + 1013904223u)
    {
        float hz = midiToHz(n.note);
        // Three saws at -9, 0 and +8 cents. The centre one goes half to each side, the flat one to
        // the left and the sharp one to the right.
        static const float kCents[3] = {-9.0f, 0.0f, 8.0f};
        for (int i = 0; i < 3; ++i) {
            baseDt_[i] = hz * centsToRatio(kCents[i]) / kSampleRate;
            osc_[i].phase = noise_.unit();
            vibPhase_[i] = noise_.unit();
        }
        // lift goes from 0 at note 60 to 1 at note 84, raising F1 by up to 20% and F2 by up to
        // 10%. The two sides' formants are offset by -3% and +3%.
        float lift = std::clamp((n.note - 60.0f) / 24.0f, 0.0f, 1.0f);
        for (int c = 0; c < 2; ++c) {
            float shift = c ? 1.03f : 0.97f;
            f1_[c].set(p.vowelF1 * shift * (1.0f + 0.2f * lift), 0.85f);
            f2_[c].set(p.vowelF2 * shift * (1.0f + 0.1f * lift), 0.88f);
            f3_[c].set(p.vowelF3 * shift, 0.9f);
        }
        // A decay of 1 with a sustain of 1 holds full level after the attack until the gate
        // closes.
        env_.setup(p.attack, 1.0f, 1.0f, p.release);
        env_.gateOn();
        gate_ = n.gateSamples;
        gain_ = p.level * n.velocity;
        panGains(n.pan, panL_, panR_);
    }

    bool render(float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i) {
            if (ctrl_ == 0) {
                ctrl_ = kControlInterval;
                float t = static_cast<float>(age_) / kSampleRate;
                // Vibrato depth grows to 0.35% of pitch over 1.25 s. The three oscillators vibrate
                // at 4.6, 5.0 and 5.4 Hz.
                float depth = clamp01(t * 0.8f) * 0.0035f;
                for (int k = 0; k < 3; ++k) {
                    vibPhase_[k] += (4.6f + 0.4f * k) * kControlInterval / kSampleRate;
                    dt_[k] = baseDt_[k] * (1.0f + depth * sinTurns(vibPhase_[k]));
                }
            }
            --ctrl_;
            if (age_ == gate_)
                env_.gateOff();
            ++age_;
            float s0 = osc_[0].step(Wave::Saw, dt_[0]);
            float s1 = osc_[1].step(Wave::Saw, dt_[1]);
            float s2 = osc_[2].step(Wave::Saw, dt_[2]);
            float br = noise_.next() * p_.breath;
            float inL = s0 + 0.5f * s1 + br;
            float inR = s2 + 0.5f * s1 + br;
            float l = f1_[0].bandpass(inL) + 0.6f * f2_[0].bandpass(inL) + 0.25f * f3_[0].bandpass(inL);
            float r = f1_[1].bandpass(inR) + 0.6f * f2_[1].bandpass(inR) + 0.25f * f3_[1].bandpass(inR);
            float a = env_.next() * gain_;
            left[i] += l * a * panL_;
            right[i] += r * a * panR_;
            if (!env_.active())
                return false;
        }
        return true;
    }

private:
    const ChoirPatch& p_;
    Noise noise_;
    Oscillator osc_[3];
    float baseDt_[3] = {}, dt_[3] = {}, vibPhase_[3] = {};
    Svf f1_[2], f2_[2], f3_[2];
    Adsr env_;
    int gate_ = 0, age_ = 0, ctrl_ = 0;
    float gain_ = 0.0f, panL_ = 1.0f, panR_ = 1.0f;
};

} // namespace

std::unique_ptr<Voice> SubtractiveInstrument::start(const NoteOn& note) const
{
    // The voice keeps a reference to patch_, so this instrument must outlive it.
    return std::make_unique<SubtractiveVoice>(patch_, note);
}

std::unique_ptr<Voice> FmInstrument::start(const NoteOn& note) const
{
    return std::make_unique<FmVoice>(patch_, note);
}

std::unique_ptr<Voice> ChoirInstrument::start(const NoteOn& note) const
{
    return std::make_unique<ChoirVoice>(patch_, note);
}

std::unique_ptr<Voice> DrumInstrument::start(const NoteOn& note) const
{
    switch (patch_.kind) {
    case DrumKind::Kick:
        return std::make_unique<KickVoice>(patch_, note);
    case DrumKind::Snare:
        return std::make_unique<SnareVoice>(patch_, note);
    case DrumKind::Clap:
        return std::make_unique<ClapVoice>(patch_, note);
    case DrumKind::ClosedHat:
        return std::make_unique<HatVoice>(patch_, note, false);
    case DrumKind::OpenHat:
        return std::make_unique<HatVoice>(patch_, note, true);
    case DrumKind::Tom:
        return std::make_unique<TomVoice>(patch_, note);
    case DrumKind::Crash:
        return std::make_unique<CrashVoice>(patch_, note);
    case DrumKind::Metal:
        return std::make_unique<MetalVoice>(patch_, note);
    case DrumKind::Impact:
        return std::make_unique<ImpactVoice>(patch_, note);
    case DrumKind::Riser:
        return std::make_unique<RiserVoice>(patch_, note);
    case DrumKind::Chuff:
        return std::make_unique<ChuffVoice>(patch_, note);
    case DrumKind::Zap:
        return std::make_unique<ZapVoice>(patch_, note);
    case DrumKind::Tick:
        return std::make_unique<TickVoice>(patch_, note);
    }
    // Reached only for a kind not listed above. The mixer skips a null voice, so the note is
    // dropped.
    return nullptr;
}

} // namespace contentgen::synth
