/*
 * Copies each submitted frame into a free slot and queues that slot in a ring. Worker threads take
 * slots from the ring, encode them to PNG and write them under a temporary name. Then, one at a
 * time in submission order, each is committed under its final name and its slot goes back to the
 * free list. One mutex guards the free list, the ring, the counters and the failure, and a single
 * condition variable wakes every waiter on any change. finish sets stopping_, lets the workers
 * drain the ring and joins them; after that, submit refuses frames.
 */
#include "app/PngEncoderPool.h"

#include "image/PngWriter.h"

#include <algorithm>
#include <cstring>

namespace orvo {

PngEncoderPool::PngEncoderPool(int width, int height, int workers, int slots, int compression, const FileCalls& calls)
    : width_(width), height_(height), compression_(compression), calls_(calls)
{
    // With zero or negative workers no slots are made, and an empty slots_ is what submit uses to
    // choose the inline path.
    if (workers <= 0)
        return;
    const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    // There is at least one slot per worker, so no worker waits for lack of a buffer; each slot's
    // buffer is allocated once, here.
    slots_.resize(static_cast<size_t>(std::max(slots, workers)));
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].rgb.resize(frameBytes);
        free_.push_back(static_cast<int>(i));
    }
    // A slot is always either free, queued or held by a worker, so a ring as large as slots_ can
    // never overflow.
    pending_.assign(slots_.size(), -1);
    workers_.reserve(static_cast<size_t>(workers));
    for (int i = 0; i < workers; ++i)
        workers_.emplace_back([this] { work(); });
}

PngEncoderPool::~PngEncoderPool()
{
    finish(nullptr);
}

int PngEncoderPool::defaultWorkers()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // Half the cores, kept between 1 and 4: 16 cores give 4 and 6 give 3. A hardware_concurrency
    // of 0 (unknown) gives 1.
    return static_cast<int>(std::clamp(cores / 2, 1u, 4u));
}

bool PngEncoderPool::failedWith(std::string* error) const
{
    if (!failed_)
        return false;
    if (error)
        *error = error_;
    return true;
}

bool PngEncoderPool::submit(const std::string& path, const uint8_t* rgb, std::string* error)
{
    if (stopping_) {
        if (error)
            *error = "frame " + path + " came after the capture was finished";
        return false;
    }
    if (slots_.empty()) {
        // No workers: the caller's thread does the work, in order anyway.
        if (failedWith(error))
            return false;
        std::string why;
        if (!corvane::encodePng(&inlinePng_, width_, height_, 3, rgb, true, compression_, &why)) {
            why = "cannot encode " + path + ": " + why;
        } else if (CaptureFile::writeWhole(calls_, path, inlinePng_.data(), inlinePng_.size(), &why)) {
            return true;
        }
        failed_ = true;
        error_ = why;
        // failed_ is now set, so this returns false and fills *error.
        return !failedWith(error);
    }

    std::unique_lock<std::mutex> lock(mutex_);
    // Blocks while every slot is taken; a failure also ends the wait, so submit reports it instead
    // of waiting on workers that have stopped.
    changed_.wait(lock, [this] { return failed_ || !free_.empty(); });
    if (failedWith(error))
        return false;
    const int s = free_.back();
    free_.pop_back();
    lock.unlock();

    // The slot is this thread's until it is queued: copy without the lock.
    Slot& slot = slots_[static_cast<size_t>(s)];
    slot.path = path;
    std::memcpy(slot.rgb.data(), rgb, slot.rgb.size());

    lock.lock();
    // Order numbers are handed out under the lock in queue order, and encode's naming turn relies
    // on that.
    slot.order = submitted_++;
    pending_[(head_ + pendingCount_) % pending_.size()] = s;
    ++pendingCount_;
    changed_.notify_all();
    return true;
}

void PngEncoderPool::work()
{
    std::vector<uint8_t> png;
    CaptureFile file(calls_);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return failed_ || stopping_ || pendingCount_ > 0; });
        // After a failure the frames still queued are dropped; when
        // stopping, the queue is emptied first.
        if (failed_ || pendingCount_ == 0)
            return;
        const int s = pending_[head_];
        head_ = (head_ + 1) % pending_.size();
        --pendingCount_;
        lock.unlock();
        // Encoding runs without the lock; png and file belong to this worker and are reused from
        // frame to frame.
        encode(slots_[static_cast<size_t>(s)], png, file);
        lock.lock();
        free_.push_back(s);
        changed_.notify_all();
    }
}

void PngEncoderPool::encode(Slot& slot, std::vector<uint8_t>& png, CaptureFile& file)
{
    std::string why;
    bool ok = corvane::encodePng(&png, width_, height_, 3, slot.rgb.data(), true, compression_, &why);
    if (!ok)
        why = "cannot encode " + slot.path + ": " + why;
    else
        ok = file.open(slot.path, &why) && file.write(png.data(), png.size(), &why);

    std::unique_lock<std::mutex> lock(mutex_);
    // Final names in frame order: a file under its name means every frame
    // before it is whole too.
    changed_.wait(lock, [this, &slot] { return failed_ || nextNamed_ == slot.order; });
    if (ok && !failed_) {
        ok = file.commit(&why);
        if (ok)
            ++nextNamed_;
    }
    // Only the first failure's text is kept.
    if (!ok && !failed_) {
        failed_ = true;
        error_ = why;
    }
    file.discard(); // nothing when committed
    changed_.notify_all();
}

bool PngEncoderPool::finish(std::string* error)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Workers return only once the ring is empty or something failed, so these joins wait for
    // every queued frame. After the clear, a second call (the destructor's) joins nothing.
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
    return !failedWith(error);
}

} // namespace orvo
