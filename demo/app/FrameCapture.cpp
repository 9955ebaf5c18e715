#include "app/FrameCapture.h"

#include "image/PngWriter.h"
#include "sound/Audio.h"
#include "sound/WavWriter.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace orvo {

FrameCapture::FrameCapture(std::string dir, double fps, float fromBeat, float toBeat)
    : dir_(std::move(dir)), fps_(fps), fromBeat_(fromBeat), toBeat_(toBeat), started_(std::chrono::steady_clock::now())
{
}

bool FrameCapture::prepare(std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec || !std::filesystem::is_directory(dir_)) {
        if (error)
            *error = "cannot create the capture directory " + dir_ + (ec ? ": " + ec.message() : "");
        return false;
    }
    started_ = std::chrono::steady_clock::now();
    return true;
}

double FrameCapture::beatOfFrame(uint64_t k) const
{
    return static_cast<double>(fromBeat_) + static_cast<double>(k) * 140.0 / (60.0 * fps_);
}

void FrameCapture::positionSoundtrack(corvane::Song& soundtrack) const
{
    // The inverse of the song's own clock, to the nearest sample.
    double seconds = beatOfFrame(frame_) / (1000.0 * static_cast<double>(soundtrack.beatsPerMillisecond));
    uint64_t bytes = corvane::audio::channelSeconds2Bytes(soundtrack.channel, seconds);
    uint64_t length = corvane::audio::channelGetLength(soundtrack.channel);
    corvane::audio::channelSetPosition(soundtrack.channel, std::min(bytes, length));
}

std::string FrameCapture::framePath(const std::string& dir, uint64_t k)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(k));
    return (std::filesystem::path(dir) / name).string();
}

bool FrameCapture::grab(int width, int height, std::string* error)
{
    pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    if (!corvane::writePng(framePath(dir_, frame_), width, height, 3, pixels_.data(), true, 3, error))
        return false;
    ++frame_;
    return true;
}

bool FrameCapture::writeSoundtrack(const corvane::PcmBuffer& pcm, float beatsPerMillisecond, std::string* error) const
{
    double startSeconds = fromBeat_ / (1000.0 * static_cast<double>(beatsPerMillisecond));
    size_t first = static_cast<size_t>(std::llround(startSeconds * pcm.rate));
    size_t count = static_cast<size_t>(std::llround(static_cast<double>(frame_) / fps_ * pcm.rate));
    first = std::min(first, pcm.frames());
    count = std::min(count, pcm.frames() - first);
    std::string path = (std::filesystem::path(dir_) / "soundtrack.wav").string();
    return corvane::writeWav(path, pcm.samples.data() + first * 2, count, pcm.rate, error);
}

void FrameCapture::showProgress(float beat)
{
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    double speed = seconds > 0.0 ? static_cast<double>(frame_) / seconds : 0.0;
    std::fprintf(stderr, "\rcapture: %llu frames, beat %.2f of %.2f, %.1f frames/s   ",
                 static_cast<unsigned long long>(frame_), beat, toBeat_, speed);
    std::fflush(stderr);
    progressShown_ = true;
}

void FrameCapture::finish()
{
    if (progressShown_)
        std::fprintf(stderr, "\n");
    progressShown_ = false;
}

} // namespace orvo
