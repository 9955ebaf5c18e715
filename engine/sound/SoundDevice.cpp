/*
 * Stops and frees the audio output on destruction, but only when initialised was set.
 */
#include "sound/SoundDevice.h"

#include "sound/Audio.h"

namespace corvane {

SoundDevice::~SoundDevice()
{
    if (!initialised)
        return;
    audio::stop();
    audio::free();
    initialised = false;
}

} // namespace corvane
