/*
 * Sends each frame to a PngEncoderPool created at begin, naming frames by a counter. At end it
 * waits for the pool, then streams the soundtrack into a WAV through a CaptureFile that is
 * committed only once fully written.
 */
#include "app/PngFrameSink.h"

#include "sound/WavWriter.h"

#include <cstdio>
#include <filesystem>

namespace orvo {

PngFrameSink::~PngFrameSink() = default;

bool PngFrameSink::prepare(std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec || !std::filesystem::is_directory(dir_)) {
        if (error)
            *error = "cannot create the capture directory " + dir_ + (ec ? ": " + ec.message() : "");
        return false;
    }
    // A directory that takes no files is found out before the first frame
    // is rendered, not at its end.
    CaptureFile probe(options_.calls);
    std::string why;
    // Only opening is tried; nothing is written to or committed under the probe's name.
    if (!probe.open((std::filesystem::path(dir_) / ".orvo-write-test").string(), &why)) {
        if (error)
            *error = "cannot write in the capture directory: " + why;
        return false;
    }
    return true;
}

bool PngFrameSink::begin(int width, int height, const AudioSpan&, std::string*)
{
    // The planned soundtrack is not used; the pool is made here because it needs the frame size.
    pool_ = std::make_unique<PngEncoderPool>(width, height, options_.workers, options_.slots, options_.compression,
                                             options_.calls);
    return true;
}

std::string PngFrameSink::framePath(const std::string& dir, uint64_t k)
{
    char name[32];
    // The number is zero-padded to six digits, so k = 42 gives frame_000042.png; from 1000000 on,
    // the number simply grows longer.
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(k));
    return (std::filesystem::path(dir) / name).string();
}

bool PngFrameSink::writeFrame(const uint8_t* rgb, std::string* error)
{
    if (!pool_) {
        if (error)
            *error = "a frame came before the capture began";
        return false;
    }
    if (!pool_->submit(framePath(dir_, frame_), rgb, error))
        return false;
    // The counter advances only on a successful submit, so frame numbers stay contiguous.
    ++frame_;
    return true;
}

bool PngFrameSink::end(const AudioSpan& covered, bool, std::string* error)
{
    // A pool failure ends here with its line in *error, and no WAV is written; the complete flag
    // is not used.
    if (pool_ && !pool_->finish(error))
        return false;
    if (!covered.samples)
        return true; // no soundtrack to write
    const std::string path = (std::filesystem::path(dir_) / "soundtrack.wav").string();
    CaptureFile file(options_.calls);
    if (!file.open(path, error))
        return false;
    std::string why;
    bool written = corvane::streamWav(
        [&](const void* data, size_t size) { return file.write(data, size, error); }, covered.samples, covered.frames,
        covered.rate, &why);
    // An empty why means the failure came from file.write, whose message in *error is kept as it
    // is.
    if (!written && !why.empty() && error)
        *error = path + ": " + why;
    return written && file.commit(error);
}

} // namespace orvo
