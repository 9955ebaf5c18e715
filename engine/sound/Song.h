#pragma once

#include "core/Ref.h"
#include "sound/Sound.h"

#include <string>

namespace corvane {

// A streamed tune whose playback position is the beat clock.
class Song : public Sound {
public:
    ~Song() override;

    // Opens the file as a stream (scanned for its exact length); empty when
    // it cannot be opened or decoded (audio::lastError says why).
    static Ref<Song> open(const std::string& path);

    // Slides the volume (clamped to 0..1) over the given seconds.
    void fadeTo(float volume, float seconds);
    // beat = seconds played × 1000 × beatsPerMillisecond; also kept in beat.
    float updateBeat();
    // Moves the playback position to the beat (the inverse of updateBeat,
    // to the nearest sample), held within the stream; playing or stopped
    // stays as it was.
    void seekToBeat(double beat);

    int32_t beatsPerMinute = 60;
    float beatsPerMillisecond = 0.0f;
    float beat = 0.0f;
};

} // namespace corvane
