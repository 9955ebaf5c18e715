#include "app/PngFrameSink.h"

#include "image/PngWriter.h"
#include "sound/WavWriter.h"

#include <cstdio>
#include <filesystem>

namespace orvo {

bool PngFrameSink::prepare(std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec || !std::filesystem::is_directory(dir_)) {
        if (error)
            *error = "cannot create the capture directory " + dir_ + (ec ? ": " + ec.message() : "");
        return false;
    }
    return true;
}

bool PngFrameSink::begin(int width, int height, const AudioSpan&, std::string*)
{
    width_ = width;
    height_ = height;
    return true;
}

std::string PngFrameSink::framePath(const std::string& dir, uint64_t k)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(k));
    return (std::filesystem::path(dir) / name).string();
}

bool PngFrameSink::writeFrame(const uint8_t* rgb, std::string* error)
{
    if (!corvane::writePng(framePath(dir_, frame_), width_, height_, 3, rgb, true, 3, error))
        return false;
    ++frame_;
    return true;
}

bool PngFrameSink::end(const AudioSpan& covered, bool, std::string* error)
{
    if (!covered.samples)
        return true; // no soundtrack to write
    std::string path = (std::filesystem::path(dir_) / "soundtrack.wav").string();
    return corvane::writeWav(path, covered.samples, covered.frames, covered.rate, error);
}

} // namespace orvo
