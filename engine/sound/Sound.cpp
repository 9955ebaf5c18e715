/*
 * Loops a Sound over its whole stream: setLoop rewinds and places a mix-time sync at the stream's
 * end, and loopCallback jumps back to loopStart, or to 0 when that jump fails.
 */
#include "sound/Sound.h"

namespace corvane {

void Sound::setLoop()
{
    loopStart = 0;
    loopEnd = audio::channelGetLength(channel); // kError64 stays as it is
    // Removing any earlier sync first keeps repeated setLoop calls from stacking several end
    // syncs.
    if (loopSync) {
        audio::channelRemoveSync(channel, loopSync);
        loopSync = 0;
    }
    loopSync = audio::channelSetSync(channel, audio::kSyncMixtime | audio::kSyncPos, loopEnd, &Sound::loopCallback, this);
    audio::channelSetPosition(channel, loopStart);
    audio::channelFlags(channel, audio::kSampleLoop, audio::kSampleLoop);
}

void Sound::loopCallback(audio::Sync, audio::Stream stream, uint32_t, void* user)
{
    const Sound* sound = static_cast<const Sound*>(user);
    if (!audio::channelSetPosition(stream, sound->loopStart))
        audio::channelSetPosition(stream, 0);
}

} // namespace corvane
