#pragma once

#include "app/FrameSink.h"

#include <cstdint>
#include <string>

namespace orvo {

// Frames as dir/frame_000000.png, dir/frame_000001.png, ... and, at the
// end, the soundtrack they cover as dir/soundtrack.wav.
class PngFrameSink : public FrameSink {
public:
    explicit PngFrameSink(std::string dir) : dir_(std::move(dir)) {}

    // Creates the directory.
    bool prepare(std::string* error) override;
    bool begin(int width, int height, const AudioSpan& planned, std::string* error) override;
    bool writeFrame(const uint8_t* rgb, std::string* error) override;
    bool end(const AudioSpan& covered, bool complete, std::string* error) override;

    static std::string framePath(const std::string& dir, uint64_t k);

private:
    std::string dir_;
    int width_ = 0, height_ = 0;
    uint64_t frame_ = 0;
};

} // namespace orvo
