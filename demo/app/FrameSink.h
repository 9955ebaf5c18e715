#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvo {

// A stretch of the decoded soundtrack: interleaved 16-bit stereo frames.
struct AudioSpan {
    const int16_t* samples = nullptr;
    size_t frames = 0;
    int rate = 44100;
};

// Where offline rendering sends its frames and the soundtrack: PNG files
// and a WAV file in a directory, or a video file. Called in this order:
// prepare once, begin before the first frame, writeFrame per frame, end.
class FrameSink {
public:
    virtual ~FrameSink() = default;

    // Before anything is rendered; false with the reason in *error.
    virtual bool prepare(std::string* error) = 0;
    // Before the first frame, with its size and the soundtrack that the
    // planned frames cover.
    virtual bool begin(int width, int height, const AudioSpan& planned, std::string* error) = 0;
    // One frame of width × height RGB pixels, rows from the bottom up as GL
    // reads them.
    virtual bool writeFrame(const uint8_t* rgb, std::string* error) = 0;
    // After the last frame (or when rendering stopped early: complete is
    // then false), with the soundtrack the written frames cover.
    virtual bool end(const AudioSpan& covered, bool complete, std::string* error) = 0;
};

} // namespace orvo
