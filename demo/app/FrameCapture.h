#pragma once

#include "app/FrameReadback.h"
#include "app/FrameSink.h"
#include "sound/Mp3Decoder.h"
#include "sound/Song.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvo {

class RenderProgress;

// Offline rendering: frame k shows beat from + k × 140 / (60 × fps), and a
// capture may render a stretch of those frames only (selectFrames); each
// frame's read-back from the back buffer is started before the swap and
// collected a few frames later (FrameReadback), then handed to a sink (PNG
// files and a WAV file in a directory, or a video file), and the
// soundtrack the frames cover goes with them.
class FrameCapture {
public:
    // Frames read back, but not yet handed to the sink, at most.
    static constexpr int kReadbackDepth = 2;

    // Frames as dir/frame_000000.png, ... and the soundtrack as
    // dir/soundtrack.wav.
    FrameCapture(std::string dir, double fps, float fromBeat, float toBeat);
    // readbackDepth 0 reads and hands over every frame before grab returns.
    FrameCapture(std::unique_ptr<FrameSink> sink, double fps, float fromBeat, float toBeat,
                 int readbackDepth = kReadbackDepth);
    ~FrameCapture();

    // Renders frames first, first + 1, ... of the grid above, count of them
    // at most (none: up to the end), in place of all from 0. The stretch's
    // soundtrack is the samples the whole run would give those frames, so
    // that stretches rendered apart join without a gap or an overlap. Call
    // before the first frame.
    void selectFrames(uint64_t first, std::optional<uint64_t> count);

    // Readies the sink; false with the reason in *error.
    bool prepare(std::string* error);

    uint64_t framesDone() const { return frame_; }
    double beatOfFrame(uint64_t k) const;
    // The number of frames of the stretch whose beat lies before the end.
    uint64_t plannedFrames() const;
    // Whether the next frame is one of the stretch's.
    bool wantsFrame() const { return frame_ < plannedFrames(); }
    float toBeat() const { return toBeat_; }

    // Puts the soundtrack's position at the next frame's beat.
    void positionSoundtrack(corvane::Song& soundtrack) const;
    // The next frame's beat, as the frame is to show it. The soundtrack's
    // position read back (in whole samples) can fall just short of it: at a
    // scene's first beat, into the scene before.
    float frameBeat() const { return static_cast<float>(beatOfFrame(frame_)); }
    // Starts reading the back buffer (width × height) as the next frame
    // and hands the sink the frames whose read-back is done; the first
    // frame also hands it the planned soundtrack. False with the reason
    // when the read-back or the sink failed (also for a failure of the
    // sink's workers on an earlier frame); the capture then takes no more.
    bool grab(int width, int height, const corvane::Song* soundtrack, std::string* error);
    // Hands the sink the frames still being read back and ends it with the
    // soundtrack the frames cover; the GL context must still be current.
    // False when the sink failed, or when fewer frames than planned were
    // written. After a failed grab only the sink is ended (it cleans up)
    // and the error stays the one grab reported.
    bool finish(const corvane::Song* soundtrack, std::string* error);

    // Shows progress (see RenderProgress) under the label.
    void showProgress(const std::string& label, bool terminal);

    static std::string framePath(const std::string& dir, uint64_t k);

private:
    AudioSpan audioFor(const corvane::Song* soundtrack, uint64_t frames) const;
    double gridBeat(uint64_t k) const;
    // The first sample of grid frame k, counted from the first beat's.
    size_t sampleOfFrame(uint64_t k, int rate) const;

    std::unique_ptr<FrameSink> sink_;
    double fps_;
    float fromBeat_;
    float toBeat_;
    uint64_t firstFrame_ = 0;
    std::optional<uint64_t> frameCount_;
    uint64_t planned_ = 0;
    uint64_t frame_ = 0;
    bool begun_ = false;
    bool failed_ = false;
    FrameReadback readback_;
    std::unique_ptr<RenderProgress> progress_;
};

} // namespace orvo
