#include "synth/Master.h"

#include <ebur128.h>
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace contentgen::synth {

namespace {

constexpr int kTaps = 12;     // interpolation taps per fractional position
constexpr int kPhases = 3;    // positions 1/4, 2/4 and 3/4 between samples

struct Interpolator {
    float coef[kPhases][kTaps];
    Interpolator()
    {
        for (int p = 0; p < kPhases; ++p) {
            double f = (p + 1) / 4.0;
            double sum = 0.0;
            for (int k = 0; k < kTaps; ++k) {
                double t = f - (k - kTaps / 2 + 1); // distance to sample n + k - 5
                double sinc = t == 0.0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
                double w = 0.5 + 0.5 * std::cos(M_PI * t / (kTaps / 2.0)); // Hann over the span
                coef[p][k] = static_cast<float>(sinc * w);
                sum += sinc * w;
            }
            for (int k = 0; k < kTaps; ++k)
                coef[p][k] = static_cast<float>(coef[p][k] / sum);
        }
    }
};

// Peak of one channel at and just after every sample, including the
// inter-sample values of a 4x oversampled reconstruction.
void accumulatePeaks(const std::vector<float>& x, std::vector<float>& peak)
{
    static const Interpolator interp;
    const size_t n = x.size();
    auto at = [&](ptrdiff_t i) { return i < 0 || i >= static_cast<ptrdiff_t>(n) ? 0.0f : x[i]; };
    for (size_t i = 0; i < n; ++i) {
        float m = std::fabs(x[i]);
        const ptrdiff_t base = static_cast<ptrdiff_t>(i) - (kTaps / 2 - 1);
        if (base >= 0 && base + kTaps <= static_cast<ptrdiff_t>(n)) {
            const float* s = &x[base];
            for (int p = 0; p < kPhases; ++p) {
                float y = 0.0f;
                for (int k = 0; k < kTaps; ++k)
                    y += interp.coef[p][k] * s[k];
                m = std::max(m, std::fabs(y));
            }
        } else {
            for (int p = 0; p < kPhases; ++p) {
                float y = 0.0f;
                for (int k = 0; k < kTaps; ++k)
                    y += interp.coef[p][k] * at(base + k);
                m = std::max(m, std::fabs(y));
            }
        }
        peak[i] = std::max(peak[i], m);
    }
}

// Gain curve that keeps gain * peak <= ceiling everywhere: the required
// gain, spread over a look-ahead window by a sliding minimum and a box
// average (both centred, so the result never exceeds the requirement), then
// released slowly.
std::vector<float> limiterGain(const std::vector<float>& peak, float gain, float ceiling, float& deepest)
{
    const size_t n = peak.size();
    const int w = 96;           // half window: about 2 ms of look-ahead
    const float release = 1.0f - std::exp(-1.0f / (0.12f * 44100.0f));
    std::vector<float> req(n), minimum(n), out(n);
    for (size_t i = 0; i < n; ++i) {
        float p = peak[i] * gain;
        req[i] = p > ceiling ? ceiling / p : 1.0f;
    }
    // Sliding minimum over [i - w, i + w] with a monotonic queue.
    std::vector<size_t> queue(n + 1);
    size_t head = 0, tail = 0;
    for (size_t j = 0; j < n + w; ++j) {
        if (j < n) {
            while (tail > head && req[queue[tail - 1]] >= req[j])
                --tail;
            queue[tail++] = j;
        }
        if (j >= static_cast<size_t>(w)) {
            size_t i = j - w;
            while (queue[head] + w < i)
                ++head;
            minimum[i] = req[queue[head]];
        }
    }
    // Centred box average of the minimum.
    double sum = 0.0;
    const int width = 2 * w + 1;
    auto mAt = [&](ptrdiff_t i) { return i < 0 || i >= static_cast<ptrdiff_t>(n) ? 1.0 : static_cast<double>(minimum[i]); };
    for (int k = -w; k <= w; ++k)
        sum += mAt(k);
    deepest = 1.0f;
    float env = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        float box = static_cast<float>(sum / width);
        sum += mAt(static_cast<ptrdiff_t>(i) + w + 1) - mAt(static_cast<ptrdiff_t>(i) - w);
        env = std::min(box, env + (1.0f - env) * release);
        env = std::min(env, req[i]); // guards against rounding in the running sum
        out[i] = env;
        deepest = std::min(deepest, env);
    }
    return out;
}

} // namespace

double integratedLoudness(const float* left, const float* right, size_t frames)
{
    ebur128_state* st = ebur128_init(2, 44100, EBUR128_MODE_I);
    if (!st)
        return -HUGE_VAL;
    const size_t chunk = 16384;
    std::vector<float> interleaved(chunk * 2);
    for (size_t f = 0; f < frames; f += chunk) {
        size_t m = std::min(chunk, frames - f);
        for (size_t i = 0; i < m; ++i) {
            interleaved[2 * i] = left[f + i];
            interleaved[2 * i + 1] = right[f + i];
        }
        ebur128_add_frames_float(st, interleaved.data(), m);
    }
    double lufs = -HUGE_VAL;
    ebur128_loudness_global(st, &lufs);
    ebur128_destroy(&st);
    return lufs;
}

MasterReport masterTrack(StereoTrack& track, double targetLufs, double ceilingDb)
{
    MasterReport report;
    const size_t n = track.frames();
    report.inputLufs = integratedLoudness(track.left.data(), track.right.data(), n);
    if (!std::isfinite(report.inputLufs))
        return report;

    std::vector<float> peak(n, 0.0f);
    accumulatePeaks(track.left, peak);
    accumulatePeaks(track.right, peak);
    const float ceiling = static_cast<float>(std::pow(10.0, ceilingDb / 20.0));

    // The limiter takes off a little loudness: correct the gain and redo.
    double gainDb = targetLufs - report.inputLufs;
    std::vector<float> l(n), r(n), g;
    float deepest = 1.0f;
    for (int pass = 0; pass < 3; ++pass) {
        float gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
        g = limiterGain(peak, gain, ceiling, deepest);
        for (size_t i = 0; i < n; ++i) {
            l[i] = track.left[i] * gain * g[i];
            r[i] = track.right[i] * gain * g[i];
        }
        report.outputLufs = integratedLoudness(l.data(), r.data(), n);
        double error = targetLufs - report.outputLufs;
        if (std::fabs(error) < 0.05)
            break;
        gainDb += error;
    }
    report.gainDb = gainDb;
    report.limitedDb = 20.0 * std::log10(std::max(deepest, 1e-6f));
    track.left = std::move(l);
    track.right = std::move(r);
    return report;
}

std::vector<int16_t> toPcm16(const StereoTrack& track, uint32_t seed)
{
    Noise noise(seed);
    std::vector<int16_t> out(track.frames() * 2);
    for (size_t i = 0; i < track.frames(); ++i) {
        for (int c = 0; c < 2; ++c) {
            float x = (c ? track.right[i] : track.left[i]) * 32767.0f;
            float dither = 0.5f * (noise.next() + noise.next()); // triangular, +-1 LSB
            float v = std::round(x + dither);
            v = std::clamp(v, -32767.0f, 32767.0f);
            out[2 * i + c] = static_cast<int16_t>(v);
        }
    }
    return out;
}

std::vector<unsigned char> encodeMp3(const int16_t* interleaved, size_t frames, int rate, int vbrQuality,
                                     const std::function<void(double)>& progress, std::string* error)
{
    std::vector<unsigned char> out;
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> gf(lame_init(), &lame_close);
    if (!gf) {
        if (error)
            *error = "LAME could not be initialised";
        return out;
    }
    lame_set_in_samplerate(gf.get(), rate);
    lame_set_out_samplerate(gf.get(), rate);
    lame_set_num_channels(gf.get(), 2);
    lame_set_VBR(gf.get(), vbr_default);
    lame_set_VBR_quality(gf.get(), static_cast<float>(vbrQuality));
    lame_set_bWriteVbrTag(gf.get(), 1);
    lame_set_write_id3tag_automatic(gf.get(), 0);
    if (lame_init_params(gf.get()) < 0) {
        if (error)
            *error = "LAME refused the encoder settings";
        return out;
    }
    const size_t chunk = 8192;
    std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
    for (size_t f = 0; f < frames; f += chunk) {
        size_t m = std::min(chunk, frames - f);
        int bytes = lame_encode_buffer_interleaved(gf.get(), const_cast<short*>(interleaved + f * 2),
                                                   static_cast<int>(m), buffer.data(),
                                                   static_cast<int>(buffer.size()));
        if (bytes < 0) {
            if (error)
                *error = "LAME failed to encode (code " + std::to_string(bytes) + ")";
            return {};
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + bytes);
        if (progress && (f / chunk) % 64 == 0)
            progress(static_cast<double>(f) / frames);
    }
    int bytes = lame_encode_flush(gf.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (bytes > 0)
        out.insert(out.end(), buffer.begin(), buffer.begin() + bytes);
    // The first frame of the stream was written as a placeholder; the info
    // tag (stream length, encoder delay and padding) replaces it now.
    unsigned char tag[2880];
    size_t tagSize = lame_get_lametag_frame(gf.get(), tag, sizeof tag);
    if (tagSize == 0 || tagSize > out.size()) {
        if (error)
            *error = "LAME wrote no info tag";
        return {};
    }
    std::copy(tag, tag + tagSize, out.begin());
    if (progress)
        progress(1.0);
    return out;
}

} // namespace contentgen::synth
