#pragma once

#include "core/Object.h"
#include "sound/Audio.h"

#include <cstdint>

namespace corvane {

// A stream that can loop over its whole length.
class Sound : public Object {
public:
    ~Sound() override = default;

    // Makes the whole stream loop through a mix-time sync at its end that
    // jumps back to loopStart.
    void setLoop();

    audio::Stream channel = 0;
    audio::Sync loopSync = 0;
    uint64_t loopStart = 0; // bytes
    uint64_t loopEnd = 0;   // bytes

private:
    static void loopCallback(audio::Sync sync, audio::Stream stream, uint32_t data, void* user);
};

} // namespace corvane
