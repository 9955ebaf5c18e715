/*
 * Drives a streamed Song: frees its channel on destruction, opens a file as a prescanned stream,
 * fades volume, and converts between playback position and beats using beatsPerMillisecond.
 */
#include "sound/Song.h"

#include <cmath>

namespace corvane {

Song::~Song()
{
    if (channel)
        audio::streamFree(channel);
}

Ref<Song> Song::open(const std::string& path)
{
    audio::Stream stream = audio::streamCreateFile(path, audio::kStreamPrescan);
    if (!stream)
        return nullptr;
    Ref<Song> song(new Song());
    song->channel = stream;
    return song;
}

void Song::fadeTo(float volume, float seconds)
{
    if (volume < 0.0f)
        volume = 0.0f;
    if (volume > 1.0f)
        volume = 1.0f;
    // Floors the time in milliseconds: 0.25 s gives 250 ms, and -0.5 s gives -500, raised to 0
    // below.
    float product = seconds * 1000.0f;
    int64_t milliseconds = static_cast<int64_t>(std::floor(product));
    // A time already past means "now", not a slide of 2^32 - n milliseconds.
    if (milliseconds < 0)
        milliseconds = 0;
    audio::channelSlideAttribute(channel, audio::kAttribVolume, volume, static_cast<uint32_t>(milliseconds));
}

float Song::updateBeat()
{
    uint64_t position = audio::channelGetPosition(channel);
    float seconds = static_cast<float>(audio::channelBytes2Seconds(channel, position));
    // With 2 s played and beatsPerMillisecond 0.002, the beat is 2 × 1000 × 0.002 = 4.
    beat = static_cast<float>(static_cast<double>(seconds) * 1000.0 * static_cast<double>(beatsPerMillisecond));
    return beat;
}

void Song::seekToBeat(double target)
{
    // The negated comparison also catches NaN; negative and NaN targets, or a beat rate that is
    // not positive, become beat 0.
    if (!(target > 0.0) || beatsPerMillisecond <= 0.0f)
        target = 0.0;
    // Inverts updateBeat: beat 4 at 0.002 per millisecond gives 4 / 2 = 2 seconds.
    double seconds = target / (1000.0 * static_cast<double>(beatsPerMillisecond));
    uint64_t bytes = audio::channelSeconds2Bytes(channel, seconds);
    uint64_t length = audio::channelGetLength(channel);
    // If either conversion reports an error, the position is left untouched.
    if (bytes == audio::kError64 || length == audio::kError64)
        return;
    audio::channelSetPosition(channel, bytes < length ? bytes : length);
}

} // namespace corvane
