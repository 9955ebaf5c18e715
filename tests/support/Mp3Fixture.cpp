/*
 * Encodes a PCM buffer to MP3 bytes or to a file, synthesises a stereo track of clicks at chosen
 * frames, and finds the first frame loud enough to count as an onset.
 */
#include "support/Mp3Fixture.h"

#include "synth/Master.h"

#include <cstdio>
#include <cstdlib>

namespace orvo::test {

std::vector<unsigned char> encodeMp3(const corvane::PcmBuffer& pcm, int vbrQuality)
{
    return contentgen::synth::encodeMp3(pcm.samples.data(), pcm.frames(), pcm.rate, vbrQuality);
}

bool writeMp3(const std::string& path, const corvane::PcmBuffer& pcm, int vbrQuality)
{
    std::vector<unsigned char> bytes = encodeMp3(pcm, vbrQuality);
    // An empty result counts as an encoder failure, and then no file is created.
    if (bytes.empty())
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write. The result is true only when both the write and the
    // close succeeded.
    return (std::fclose(f) == 0) && ok;
}

corvane::PcmBuffer clickTrack(size_t frames, const std::vector<size_t>& clickFrames, int rate)
{
    corvane::PcmBuffer pcm;
    pcm.rate = rate;
    pcm.samples.assign(frames * 2, 0);
    for (size_t at : clickFrames) {
        // Each click lasts 64 frames of a square wave with an 8-frame period, its amplitude
        // falling linearly from 30000, e.g. ±15000 at frame 32. A click near the end is cut off at
        // frames.
        for (size_t i = 0; i < 64 && at + i < frames; ++i) {
            int v = static_cast<int>((i % 8 < 4 ? 30000 : -30000) * (1.0 - i / 64.0));
            pcm.samples[(at + i) * 2] = static_cast<int16_t>(v);
            pcm.samples[(at + i) * 2 + 1] = static_cast<int16_t>(v);
        }
    }
    return pcm;
}

long firstOnset(const corvane::PcmBuffer& pcm, int threshold)
{
    for (size_t i = 0; i < pcm.samples.size(); ++i)
        if (std::abs(pcm.samples[i]) > threshold)
            return static_cast<long>(i / 2);
    return -1;
}

} // namespace orvo::test
