/*
 * Drives an offline render. It maps frame numbers to beats on a fixed grid, counts how many frames
 * the requested stretch holds, and passes each grabbed frame through a FrameReadback ring to a
 * FrameSink. The sink is begun on the first grab with the planned stretch's audio, fed as
 * read-backs complete, and ended in finish with audio for the frames actually done. Any failure
 * sets failed_, after which grab refuses and finish skips the drain and only ends the sink.
 */
#include "app/FrameCapture.h"

#include "app/PngFrameSink.h"
#include "sound/Audio.h"
#include "viewer/RenderProgress.h"

#include <algorithm>
#include <cmath>

namespace orvo {

FrameCapture::FrameCapture(std::string dir, double fps, float fromBeat, float toBeat)
    : FrameCapture(std::make_unique<PngFrameSink>(std::move(dir)), fps, fromBeat, toBeat)
{
}

FrameCapture::FrameCapture(std::unique_ptr<FrameSink> sink, double fps, float fromBeat, float toBeat,
                           int readbackDepth)
    : sink_(std::move(sink)), fps_(fps), fromBeat_(fromBeat), toBeat_(toBeat), readback_(readbackDepth)
{
    // Sets planned_ for the whole run, so a capture that never calls selectFrames renders from
    // frame 0 to the end.
    selectFrames(0, std::nullopt);
}

FrameCapture::~FrameCapture() = default;

bool FrameCapture::prepare(std::string* error)
{
    return sink_->prepare(error);
}

double FrameCapture::gridBeat(uint64_t k) const
{
    // 140 / 60 is the beats per second of the grid: at 60 fps each frame advances 140/3600 beat,
    // so frame 90 from beat 0 is beat 3.5.
    return static_cast<double>(fromBeat_) + static_cast<double>(k) * 140.0 / (60.0 * fps_);
}

double FrameCapture::beatOfFrame(uint64_t k) const
{
    return gridBeat(firstFrame_ + k);
}

void FrameCapture::selectFrames(uint64_t first, std::optional<uint64_t> count)
{
    firstFrame_ = first;
    frameCount_ = count;
    // The first grid frame whose beat is not before the end, found from an
    // estimate and corrected with the same arithmetic the frames' beats use.
    uint64_t end = 0;
    double span = static_cast<double>(toBeat_) - static_cast<double>(fromBeat_);
    // A span of zero or less plans no frames.
    if (span > 0.0) {
        // The floor estimate can be off by one after rounding, so the two loops settle end
        // exactly. For example, from 0 to 7 at 60 fps the estimate is 180; gridBeat(179) < 7 ≤
        // gridBeat(180), so end stays 180.
        end = static_cast<uint64_t>(std::max(0.0, std::floor(span * 60.0 * fps_ / 140.0)));
        while (end > 0 && gridBeat(end - 1) >= toBeat_)
            --end;
        while (gridBeat(end) < toBeat_)
            ++end;
    }
    // A first frame past the end plans none, rather than wrapping the unsigned subtraction.
    planned_ = end > first ? end - first : 0;
    if (count)
        planned_ = std::min(planned_, *count);
}

uint64_t FrameCapture::plannedFrames() const
{
    return planned_;
}

size_t FrameCapture::sampleOfFrame(uint64_t k, int rate) const
{
    // Rounded to the nearest sample; for example, frame 1 at 60 fps and 44100 Hz starts at sample
    // 735.
    return static_cast<size_t>(std::llround(static_cast<double>(k) / fps_ * rate));
}

void FrameCapture::positionSoundtrack(corvane::Song& soundtrack) const
{
    soundtrack.seekToBeat(beatOfFrame(frame_));
}

std::string FrameCapture::framePath(const std::string& dir, uint64_t k)
{
    return PngFrameSink::framePath(dir, k);
}

AudioSpan FrameCapture::audioFor(const corvane::Song* soundtrack, uint64_t frames) const
{
    AudioSpan span;
    const corvane::PcmBuffer* pcm = soundtrack ? corvane::audio::channelPcm(soundtrack->channel) : nullptr;
    if (!pcm) {
        // Without PCM the span still carries the sample count at AudioSpan's default rate, so a
        // sink can size its silence.
        span.frames = sampleOfFrame(firstFrame_ + frames, span.rate) - sampleOfFrame(firstFrame_, span.rate);
        return span; // no sound: the sink writes silence or nothing
    }
    // Counted from the grid's first frame, so that the samples of adjacent
    // stretches meet where the frames do.
    double startSeconds = fromBeat_ / (1000.0 * static_cast<double>(soundtrack->beatsPerMillisecond));
    size_t first = static_cast<size_t>(std::llround(startSeconds * pcm->rate)) + sampleOfFrame(firstFrame_, pcm->rate);
    size_t count = sampleOfFrame(firstFrame_ + frames, pcm->rate) - sampleOfFrame(firstFrame_, pcm->rate);
    // Clamped, so a stretch that runs past the decoded PCM gets a short or empty span instead of
    // pointing beyond the samples.
    first = std::min(first, pcm->frames());
    count = std::min(count, pcm->frames() - first);
    // Two values per frame: the PCM is addressed as interleaved stereo.
    span.samples = pcm->samples.data() + first * 2;
    span.frames = count;
    span.rate = pcm->rate;
    return span;
}

bool FrameCapture::grab(int width, int height, const corvane::Song* soundtrack, std::string* error)
{
    if (failed_) {
        if (error)
            *error = "the capture has failed already";
        return false;
    }
    if (!begun_) {
        // Given plannedFrames, so the sink learns at its start how much audio the whole stretch is
        // meant to cover.
        if (!sink_->begin(width, height, audioFor(soundtrack, plannedFrames()), error)) {
            failed_ = true;
            return false;
        }
        begun_ = true;
    }
    const uint8_t* ready = nullptr;
    // ready stays null while the ring is still filling; frame_ still advances, so it counts frames
    // read rather than frames written.
    if (!readback_.read(width, height, &ready, error) || (ready && !sink_->writeFrame(ready, error))) {
        failed_ = true;
        return false;
    }
    ++frame_;
    if (progress_)
        progress_->update(frame_);
    return true;
}

bool FrameCapture::finish(const corvane::Song* soundtrack, std::string* error)
{
    if (progress_)
        progress_->finish();
    std::string why;
    // Takes the oldest frames until a null ready shows the ring is empty; skipped entirely after a
    // failure.
    while (!failed_) {
        const uint8_t* ready = nullptr;
        if (!readback_.takeOldest(&ready, &why) || (ready && !sink_->writeFrame(ready, &why)))
            failed_ = true;
        else if (!ready)
            break;
    }
    // The pack buffers are deleted here, while the context is still current.
    readback_.release();
    // The sink is ended even after a short run, told whether it is complete, and given audio for
    // frame_ frames only.
    const bool complete = !failed_ && frame_ >= plannedFrames();
    std::string endWhy;
    const bool ended = sink_->end(audioFor(soundtrack, frame_), complete, &endWhy);
    if (error)
        *error = why.empty() ? endWhy : why;
    return ended && !failed_;
}

void FrameCapture::showProgress(const std::string& label, bool terminal)
{
    // Takes plannedFrames as the total, so selectFrames must come before this call.
    progress_ = std::make_unique<RenderProgress>(label, plannedFrames(), terminal);
}

} // namespace orvo
