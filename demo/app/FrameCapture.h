#pragma once

#include "sound/Mp3Decoder.h"
#include "sound/Song.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

// Offline rendering: frame k shows beat from + k × 140 / (60 × fps); each
// frame is read back from the back buffer before the swap and written as
// dir/frame_000000.png, ...; at the end the matching stretch of the
// soundtrack goes to dir/soundtrack.wav.
class FrameCapture {
public:
    FrameCapture(std::string dir, double fps, float fromBeat, float toBeat);

    // Creates the directory; false with the reason in *error.
    bool prepare(std::string* error);

    uint64_t framesDone() const { return frame_; }
    double beatOfFrame(uint64_t k) const;
    // Whether the next frame's beat still lies before the end.
    bool wantsFrame() const { return beatOfFrame(frame_) < toBeat_; }
    float toBeat() const { return toBeat_; }

    // Puts the soundtrack's position at the next frame's beat.
    void positionSoundtrack(corvane::Song& soundtrack) const;
    // Reads the back buffer (width × height) and writes the next frame.
    bool grab(int width, int height, std::string* error);
    // Writes the stretch of the soundtrack the captured frames cover.
    bool writeSoundtrack(const corvane::PcmBuffer& pcm, float beatsPerMillisecond, std::string* error) const;

    // The progress line on standard error; finish ends it.
    void showProgress(float beat);
    void finish();

    static std::string framePath(const std::string& dir, uint64_t k);

private:
    std::string dir_;
    double fps_;
    float fromBeat_;
    float toBeat_;
    uint64_t frame_ = 0;
    std::vector<uint8_t> pixels_;
    std::chrono::steady_clock::time_point started_;
    bool progressShown_ = false;
};

} // namespace orvo
