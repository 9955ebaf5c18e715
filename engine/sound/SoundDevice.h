#pragma once

#include "core/Object.h"

namespace corvane {

// Stands for the initialised audio output; releasing the last reference
// stops and frees it.
class SoundDevice : public Object {
public:
    ~SoundDevice() override;

    // Set by the application once it has initialised and started the output.
    bool initialised = false;
};

} // namespace corvane
