#include "support/Mp3Fixture.h"

#include <lame/lame.h>

#include <cstdio>
#include <cstdlib>

namespace orvo::test {

std::vector<unsigned char> encodeMp3(const corvane::PcmBuffer& pcm, int vbrQuality)
{
    std::vector<unsigned char> out;
    lame_global_flags* gf = lame_init();
    lame_set_in_samplerate(gf, pcm.rate);
    lame_set_out_samplerate(gf, pcm.rate);
    lame_set_num_channels(gf, 2);
    lame_set_VBR(gf, vbr_default);
    lame_set_VBR_quality(gf, static_cast<float>(vbrQuality));
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return out;
    }
    const size_t chunk = 8192;
    std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
    std::vector<short> interleaved(chunk * 2);
    for (size_t f = 0; f < pcm.frames(); f += chunk) {
        size_t n = std::min(chunk, pcm.frames() - f);
        for (size_t i = 0; i < n * 2; ++i)
            interleaved[i] = pcm.samples[f * 2 + i];
        int bytes = lame_encode_buffer_interleaved(gf, interleaved.data(), static_cast<int>(n), buffer.data(),
                                                   static_cast<int>(buffer.size()));
        if (bytes > 0)
            out.insert(out.end(), buffer.begin(), buffer.begin() + bytes);
    }
    int bytes = lame_encode_flush(gf, buffer.data(), static_cast<int>(buffer.size()));
    if (bytes > 0)
        out.insert(out.end(), buffer.begin(), buffer.begin() + bytes);
    // The info tag (with delay and padding) replaces the placeholder frame.
    unsigned char tag[2880];
    size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= out.size())
        std::copy(tag, tag + tagSize, out.begin());
    lame_close(gf);
    return out;
}

bool writeMp3(const std::string& path, const corvane::PcmBuffer& pcm, int vbrQuality)
{
    std::vector<unsigned char> bytes = encodeMp3(pcm, vbrQuality);
    if (bytes.empty())
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (std::fclose(f) == 0) && ok;
}

corvane::PcmBuffer clickTrack(size_t frames, const std::vector<size_t>& clickFrames, int rate)
{
    corvane::PcmBuffer pcm;
    pcm.rate = rate;
    pcm.samples.assign(frames * 2, 0);
    for (size_t at : clickFrames) {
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
