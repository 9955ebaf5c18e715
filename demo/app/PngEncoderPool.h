#pragma once

#include "app/CaptureFile.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvo {

// Encodes captured frames to PNG files on worker threads, so that the
// render loop only copies each frame and goes on.
//
// Memory is bounded: every frame is copied into one of a fixed number of
// slots, and when all are taken (the encoders are slower than the
// renderer), submit waits for one. Files appear under their final names
// strictly in the order frames were submitted, each one whole
// (CaptureFile). The first failure stops the pool: frames not yet under
// their names are dropped, their temporary files removed, and submit and
// finish report the failure from then on. With no workers, submit encodes
// and writes the frame itself.
class PngEncoderPool {
public:
    // Frames of width × height RGB pixels, rows bottom up.
    PngEncoderPool(int width, int height, int workers, int slots, int compression, const FileCalls& calls);
    // Finishes (see finish).
    ~PngEncoderPool();
    PngEncoderPool(const PngEncoderPool&) = delete;
    PngEncoderPool& operator=(const PngEncoderPool&) = delete;

    // Queues the frame for the file path; false with the first failure's
    // line in *error once anything has failed.
    bool submit(const std::string& path, const uint8_t* rgb, std::string* error);
    // Waits until every frame submitted is written, then stops the workers;
    // false with the first failure's line.
    bool finish(std::string* error);

    // A number of workers that leaves the renderer its cores.
    static int defaultWorkers();

private:
    struct Slot {
        std::vector<uint8_t> rgb;
        std::string path;
        uint64_t order = 0;
    };

    void work();
    // Encodes and writes one slot's frame under its temporary name; then,
    // in frame order, gives it its final name.
    void encode(Slot& slot, std::vector<uint8_t>& png, CaptureFile& file);
    bool failedWith(std::string* error) const;

    const int width_, height_, compression_;
    const FileCalls& calls_;
    std::vector<Slot> slots_;
    std::vector<int> free_;    // slots ready to take a frame
    std::vector<int> pending_; // ring of slots waiting for a worker, oldest at head_
    size_t head_ = 0, pendingCount_ = 0;
    uint64_t submitted_ = 0;
    uint64_t nextNamed_ = 0; // the next frame to get its final name
    bool stopping_ = false;
    bool failed_ = false;
    std::string error_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> workers_;
    // Used by submit when there are no workers.
    std::vector<uint8_t> inlinePng_;
};

} // namespace orvo
