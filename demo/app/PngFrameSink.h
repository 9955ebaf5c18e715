#pragma once

#include "app/CaptureFile.h"
#include "app/FrameSink.h"
#include "app/PngEncoderPool.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvo {

// Frames as dir/frame_000000.png, dir/frame_000001.png, ... and, at the
// end, the soundtrack they cover as dir/soundtrack.wav. The PNGs are
// encoded on worker threads (PngEncoderPool); every file is written under
// a temporary name and renamed when whole, so that a failure (a full disk)
// leaves no broken file under a finished name, and the first failure is
// reported by the next writeFrame.
class PngFrameSink : public FrameSink {
public:
    struct Options {
        // 0: each frame is encoded and written inside writeFrame.
        int workers = PngEncoderPool::defaultWorkers();
        // Frames held in memory at most, waiting for or in a worker.
        int slots = PngEncoderPool::defaultWorkers() + 2;
        int compression = 3;
        FileCalls calls = FileCalls::system();
    };

    explicit PngFrameSink(std::string dir) : PngFrameSink(std::move(dir), Options()) {}
    PngFrameSink(std::string dir, Options options) : dir_(std::move(dir)), options_(std::move(options)) {}
    ~PngFrameSink() override;

    // Creates the directory and makes sure a file can be written in it.
    bool prepare(std::string* error) override;
    bool begin(int width, int height, const AudioSpan& planned, std::string* error) override;
    bool writeFrame(const uint8_t* rgb, std::string* error) override;
    // Waits for the frames still being encoded, then writes the WAV file.
    bool end(const AudioSpan& covered, bool complete, std::string* error) override;

    static std::string framePath(const std::string& dir, uint64_t k);

private:
    std::string dir_;
    Options options_;
    std::unique_ptr<PngEncoderPool> pool_;
    uint64_t frame_ = 0;
};

} // namespace orvo
