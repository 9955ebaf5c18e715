#pragma once

#include "core/Ref.h"
#include "core/Vector3.h"
#include "effects/EnvelopePath.h"
#include "scene/Envelope.h"
#include "scenes/common/SceneContent.h"

#include <cstdint>

namespace orvo::maskiner {

// Everything the Maskiner scene reads from its scene file, read and
// checked in one go before anything is built, so that a file that lacks
// an item or channel stops the scene with one line naming it. Key times
// are still in seconds here; the controllers and functors convert them.
struct SceneItems {
    static constexpr int32_t kMachines = 5;
    static constexpr int32_t kPistons = 30;
    static constexpr int32_t kFirstHammer = 5;
    static constexpr int32_t kFirstPiston = 10;
    static constexpr int32_t kFirstThickPipe = 41;
    static constexpr int32_t kText = 46;
    static constexpr int32_t kFirstThinPipe = 49;
    static constexpr int32_t kMinItems = 55;

    corvane::Ref<corvane::Envelope> camera[6];          // the last item
    corvane::Ref<corvane::Envelope> hammerPitch[kMachines]; // items 5-9, channel 4
    corvane::Vector3 pistonRest[kPistons];               // items 10-39 at time 0
    corvane::Ref<corvane::Envelope> pistonY[kPistons];   // their channel 1
    EnvelopePath thickPipe[kMachines];                   // items 41-45
    EnvelopePath text;                                   // item 46
    EnvelopePath thinPipe[kMachines];                    // items 49-53

    // Reads every item above from the loaded file; false when something
    // is missing (the fault is in `content`).
    bool read(SceneContent& content);
};

} // namespace orvo::maskiner
