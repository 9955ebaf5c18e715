/*
 * Produces a 44-byte RIFF WAVE header for 16-bit stereo PCM followed by the samples in
 * little-endian order. streamWav hands the bytes to a callback in pieces, and writeWav passes it
 * an fwrite callback over a file it opens and closes.
 */
#include "sound/WavWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace corvane {

namespace {

void put32(unsigned char* p, uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}

void put16(unsigned char* p, uint16_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}

} // namespace

bool streamWav(const std::function<bool(const void* data, size_t size)>& put, const int16_t* samples, size_t frames,
               int rate, std::string* error)
{
    // Four bytes per frame: two channels of two bytes each.
    const uint64_t dataBytes = static_cast<uint64_t>(frames) * 4;
    // The RIFF size field holds 36 + data bytes in 32 bits, so the data may be at most 0xFFFFFFFF
    // - 36 bytes.
    if (dataBytes > 0xFFFFFFFFull - 36) {
        if (error)
            *error = "too long for a WAVE file";
        return false;
    }
    unsigned char header[44];
    std::memcpy(header, "RIFF", 4);
    put32(header + 4, static_cast<uint32_t>(36 + dataBytes));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, 1); // PCM
    put16(header + 22, 2);
    put32(header + 24, static_cast<uint32_t>(rate));
    // Byte rate is rate × 4, e.g. 44100 Hz gives 176400 bytes per second; the block alignment
    // below is the same 4 bytes.
    put32(header + 28, static_cast<uint32_t>(rate) * 4);
    put16(header + 32, 4);
    put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    put32(header + 40, static_cast<uint32_t>(dataBytes));
    if (!put(header, sizeof header))
        return false;
    // Little-endian samples, whatever the machine.
    unsigned char block[4096];
    size_t n = 0;
    // The block is sent when it is full (2048 samples) or at the last sample; with zero frames
    // only the header is sent.
    for (size_t i = 0; i < frames * 2; ++i) {
        put16(block + n, static_cast<uint16_t>(samples[i]));
        n += 2;
        if (n == sizeof block || i + 1 == frames * 2) {
            if (!put(block, n))
                return false;
            n = 0;
        }
    }
    return true;
}

bool writeWav(const std::string& path, const int16_t* samples, size_t frames, int rate, std::string* error)
{
    // The same limit is checked before fopen, so an overlong request does not leave an empty file
    // behind.
    if (static_cast<uint64_t>(frames) * 4 > 0xFFFFFFFFull - 36) {
        if (error)
            *error = path + ": too long for a WAVE file";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = streamWav([f](const void* data, size_t size) { return std::fwrite(data, 1, size, f) == size; }, samples,
                        frames, rate);
    // fclose always runs and can itself fail while flushing; either failure makes the result
    // false.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok && error)
        *error = path + ": " + std::strerror(errno);
    return ok;
}

} // namespace corvane
