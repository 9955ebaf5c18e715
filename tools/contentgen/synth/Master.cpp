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
// inter-sample values of a 4x oversampled reconstruction. Works in chunks
// so that the inner loops run over contiguous samples.
void accumulatePeaks(const std::vector<float>& x, std::vector<float>& peak)
{
    static const Interpolator interp;
    const size_t n = x.size();
    constexpr size_t kChunk = 2048;
    constexpr size_t kPad = kTaps;
    // Each chunk with kPad samples of context on both sides (silence
    // outside the track).
    float buffer[kChunk + 2 * kPad];
    float y[kChunk];
    for (size_t start = 0; start < n; start += kChunk) {
        const size_t m = std::min(kChunk, n - start);
        for (size_t k = 0; k < m + 2 * kPad; ++k) {
            ptrdiff_t at = static_cast<ptrdiff_t>(start + k) - static_cast<ptrdiff_t>(kPad);
            buffer[k] = at >= 0 && at < static_cast<ptrdiff_t>(n) ? x[at] : 0.0f;
        }
        float* __restrict pk = &peak[start];
        const float* __restrict src = buffer + kPad;
        for (size_t i = 0; i < m; ++i)
            pk[i] = std::max(pk[i], std::fabs(src[i]));
        for (int p = 0; p < kPhases; ++p) {
            std::fill(y, y + m, 0.0f);
            for (int k = 0; k < kTaps; ++k) {
                const float c = interp.coef[p][k];
                const float* __restrict in = src + k - (kTaps / 2 - 1);
                for (size_t i = 0; i < m; ++i)
                    y[i] += c * in[i];
            }
            for (size_t i = 0; i < m; ++i)
                pk[i] = std::max(pk[i], std::fabs(y[i]));
        }
    }
}

// Limits in.left/right * gain into outL/outR so that gain * peak stays at
// or below the ceiling everywhere: the required gain is spread over a
// look-ahead window by a sliding minimum and a box average (both centred,
// so the result never exceeds the requirement), then released slowly. One
// streaming pass with small ring buffers. Returns the deepest gain and where
// it is; with a hop, blockGain gets the deepest gain of every block.
struct LimiterResult {
    float deepest = 1.0f;
    size_t deepestAt = 0;
};

LimiterResult applyLimiter(const StereoTrack& in, const std::vector<float>& peak, float gain, float ceiling,
                           std::vector<float>& outL, std::vector<float>& outR, size_t hop = 0,
                           std::vector<float>* blockGain = nullptr)
{
    const ptrdiff_t n = static_cast<ptrdiff_t>(peak.size());
    const ptrdiff_t w = 96; // half window: about 2 ms of look-ahead
    const size_t width = 2 * w + 1;
    const float release = 1.0f - std::exp(-1.0f / (0.12f * 44100.0f));
    auto required = [&](ptrdiff_t j) {
        if (j < 0 || j >= n)
            return 1.0f;
        float p = peak[j] * gain;
        return p > ceiling ? ceiling / p : 1.0f;
    };
    // Monotonic queue of (index, value) for the sliding minimum.
    std::vector<ptrdiff_t> qIndex(width + 1);
    std::vector<float> qValue(width + 1);
    size_t head = 0, count = 0;
    const size_t cap = width + 1;
    // Minima of the last `width` centres, for the box average.
    std::vector<float> minima(width, 1.0f);
    size_t ringPos = 0;
    double sum = static_cast<double>(width);
    const double scale = 1.0 / width;
    float env = 1.0f;
    LimiterResult result;
    if (blockGain)
        blockGain->assign(hop > 0 ? (peak.size() + hop - 1) / hop : 0, 1.0f);
    for (ptrdiff_t j = -2 * w; j < n + 2 * w; ++j) {
        float v = required(j);
        while (count > 0 && qValue[(head + count - 1) % cap] >= v)
            --count;
        qIndex[(head + count) % cap] = j;
        qValue[(head + count) % cap] = v;
        ++count;
        while (qIndex[head] < j - 2 * w) {
            head = (head + 1) % cap;
            --count;
        }
        // Centre j - w is complete: its window [j - 2w, j] has been seen.
        float m = qValue[head];
        sum += static_cast<double>(m) - minima[ringPos];
        minima[ringPos] = m;
        ringPos = ringPos + 1 == width ? 0 : ringPos + 1;
        // Output j - 2w averages the centres [j - 3w, j - w].
        ptrdiff_t i = j - 2 * w;
        if (i < 0)
            continue;
        float box = static_cast<float>(sum * scale);
        env = std::min(box, env + (1.0f - env) * release);
        env = std::min(env, required(i)); // guards against rounding in the running sum
        if (env < result.deepest) {
            result.deepest = env;
            result.deepestAt = static_cast<size_t>(i);
        }
        if (blockGain && hop > 0) {
            float& b = (*blockGain)[static_cast<size_t>(i) / hop];
            b = std::min(b, env);
        }
        outL[i] = in.left[i] * gain * env;
        outR[i] = in.right[i] * gain * env;
    }
    return result;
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

MasterReport masterTrack(StereoTrack& track, double targetLufs, double ceilingDb, size_t reductionHop)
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

    // The limiter takes off some loudness: correct the gain and redo, with
    // the slope of loudness over gain taken from the passes so far.
    double gainDb = targetLufs - report.inputLufs;
    double slope = 1.0, lastGainDb = 0.0, lastLufs = 0.0;
    std::vector<float> l(n), r(n);
    LimiterResult limited;
    std::vector<float> blockGain;
    for (int pass = 0; pass < 4; ++pass) {
        float gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
        limited = applyLimiter(track, peak, gain, ceiling, l, r, reductionHop, reductionHop ? &blockGain : nullptr);
        report.outputLufs = integratedLoudness(l.data(), r.data(), n);
        double error = targetLufs - report.outputLufs;
        if (std::fabs(error) < 0.1)
            break;
        if (pass > 0 && gainDb != lastGainDb)
            slope = std::clamp((report.outputLufs - lastLufs) / (gainDb - lastGainDb), 0.25, 1.0);
        lastGainDb = gainDb;
        lastLufs = report.outputLufs;
        gainDb += error / slope;
    }
    report.gainDb = gainDb;
    report.limitedDb = 20.0 * std::log10(std::max(limited.deepest, 1e-6f));
    report.limitedAt = limited.deepestAt;
    report.reductionHop = reductionHop;
    for (float g : blockGain)
        report.reductionDb.push_back(static_cast<float>(20.0 * std::log10(std::max(g, 1e-6f))));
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
