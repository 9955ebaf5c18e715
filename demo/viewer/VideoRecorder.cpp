/*
 * Streams rendered frames and a soundtrack into an ffmpeg child process. The caller goes through
 * prepare, begin, writeFrame once per frame, then end. begin starts ffmpeg with the arguments from
 * commandLine, plus a thread that writes all the audio to descriptor 3 while the caller writes
 * frames to standard input. end either closes both inputs and waits for ffmpeg, or kills it, and
 * deletes the output file unless ffmpeg finished. The destructor does the same kill, join and
 * delete when begin succeeded but end never ran.
 */
#include "viewer/VideoRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace orvo {

namespace {

// Whole rates print without a fraction (30.0 gives "30"); others keep up to nine significant
// digits (29.97 stays "29.97").
std::string formatRate(double fps)
{
    char text[40];
    if (fps == std::floor(fps))
        std::snprintf(text, sizeof text, "%.0f", fps);
    else
        std::snprintf(text, sizeof text, "%.9g", fps);
    return text;
}

} // namespace

VideoRecorder::VideoRecorder(std::string file, double fps, std::vector<std::string> outputOptions)
    : file_(std::move(file)), fps_(fps), outputOptions_(std::move(outputOptions))
{
}

VideoRecorder::~VideoRecorder()
{
    // ffmpeg_ is non-null only between a successful begin and end, so a recorder that was ended
    // does nothing here.
    if (ffmpeg_) {
        // Killing first makes the audio thread's pending write fail, so the join below cannot
        // block.
        ffmpeg_->kill();
        stopAudio();
        removeUnfinishedFile();
    }
}

std::vector<std::string> VideoRecorder::defaultOutputOptions()
{
    return {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
            "-c:a", "aac",     "-b:a",    "192k",   "-movflags", "+faststart"};
}

std::string VideoRecorder::unavailableReason()
{
    if (!ChildProcess::findOnPath("ffmpeg").empty())
        return std::string();
    return "cannot record: ffmpeg is not installed (Debian package ffmpeg); "
           "--capture DIR writes the frames as PNG files and the soundtrack as WAV instead";
}

std::vector<std::string> VideoRecorder::commandLine(int width, int height, int sampleRate) const
{
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
        // The frames: raw RGB, top row first.
        "-f", "rawvideo", "-pixel_format", "rgb24", "-video_size",
        std::to_string(width) + "x" + std::to_string(height), "-framerate", formatRate(fps_), "-i", "pipe:0",
        // The soundtrack: raw 16-bit little-endian stereo.
        "-f", "s16le", "-ar", std::to_string(sampleRate), "-ac", "2", "-i", "pipe:" + std::to_string(kAudioDescriptor),
        "-map", "0:v:0", "-map", "1:a:0"};
    // ffmpeg applies options to the file that follows them, so the output options must come after
    // both inputs and before the file name.
    args.insert(args.end(), outputOptions_.begin(), outputOptions_.end());
    args.push_back(file_);
    return args;
}

bool VideoRecorder::prepare(std::string* error)
{
    std::string why = unavailableReason();
    if (!why.empty()) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool VideoRecorder::begin(int width, int height, const AudioSpan& planned, std::string* error)
{
    width_ = width;
    height_ = height;
    // Sized once per recording and reused for every frame: 1920×1080 needs 6,220,800 bytes.
    flipped_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    std::vector<std::string> args = commandLine(width, height, planned.rate);
    ffmpeg_ = std::make_unique<ChildProcess>();
    std::string why;
    // Descriptor 3 is passed so the child gets the extra audio pipe.
    if (!ffmpeg_->start(args, {kAudioDescriptor}, &why)) {
        ffmpeg_.reset();
        if (error)
            *error = "cannot record: " + why;
        return false;
    }
    // The whole planned soundtrack, on its own thread; it ends early when
    // ffmpeg stops reading.
    audioWriter_ = std::thread([this, planned] {
        std::string werror;
        // 11025 stereo 16-bit frames are 44,100 bytes per write.
        const size_t chunkFrames = 11025;
        // Silence when there is no soundtrack to take the sound from.
        std::vector<int16_t> silence(planned.samples ? 0 : chunkFrames * 2, 0);
        for (size_t done = 0; done < planned.frames;) {
            size_t n = std::min(chunkFrames, planned.frames - done);
            const int16_t* from = planned.samples ? planned.samples + done * 2 : silence.data();
            if (!ffmpeg_->write(kAudioDescriptor, from, n * 4, &werror)) {
                // audioError_ is read in end only after the join, and audioFailed_ is atomic.
                audioError_ = werror;
                audioFailed_ = true;
                break;
            }
            done += n;
        }
        // Closing the pipe tells ffmpeg the soundtrack has ended, including after a failed write.
        ffmpeg_->closeInput(kAudioDescriptor);
    });
    return true;
}

bool VideoRecorder::writeFrame(const uint8_t* rgb, std::string* error)
{
    // GL gives the bottom row first; ffmpeg wants the top row first.
    const size_t row = static_cast<size_t>(width_) * 3;
    // Output row y takes input row height−1−y: with height 4, output row 0 comes from input row 3.
    for (int y = 0; y < height_; ++y)
        std::memcpy(flipped_.data() + static_cast<size_t>(y) * row,
                    rgb + static_cast<size_t>(height_ - 1 - y) * row, row);
    std::string why;
    // Without a running ffmpeg the write is not attempted, and why stays empty in the message.
    if (!ffmpeg_ || !ffmpeg_->write(0, flipped_.data(), flipped_.size(), &why)) {
        if (error)
            *error = "ffmpeg failed while recording " + file_ + ": " + why;
        return false;
    }
    return true;
}

void VideoRecorder::stopAudio()
{
    if (audioWriter_.joinable())
        audioWriter_.join();
}

void VideoRecorder::removeUnfinishedFile()
{
    std::error_code ec;
    // The error_code overloads never throw, and a path that is not a regular file is left alone.
    if (std::filesystem::is_regular_file(file_, ec))
        std::filesystem::remove(file_, ec);
}

bool VideoRecorder::end(const AudioSpan&, bool complete, std::string* error)
{
    if (!ffmpeg_) {
        if (error && !complete)
            *error = "recording stopped before its first frame; nothing was written";
        // Without a process, a complete recording had nothing to write and counts as success.
        return complete;
    }
    std::string how;
    bool finished = false;
    if (complete) {
        // Video is closed first, then the audio thread finishes and closes its pipe; only then is
        // ffmpeg waited on, so it sees the end of both inputs.
        ffmpeg_->closeInput(0);
        stopAudio(); // ends once all is written or ffmpeg stops reading
        finished = ffmpeg_->wait(&how);
    } else {
        ffmpeg_->kill();
        stopAudio();
    }
    ffmpeg_.reset();
    if (finished)
        return true;
    // Any outcome other than ffmpeg finishing deletes the partial file.
    removeUnfinishedFile();
    if (error) {
        if (!complete)
            *error = "recording stopped early; the unfinished " + file_ + " was removed";
        else
            *error = "ffmpeg " + how + (audioFailed_ ? " (" + audioError_ + ")" : std::string()) +
                     "; the unfinished " + file_ + " was removed";
    }
    return false;
}

} // namespace orvo
