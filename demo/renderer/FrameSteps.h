#pragma once

#include <cstdint>

namespace orvo {

// The names of the deferred frame's steps, by the number the renderer gives
// them (1 to 16; 0 is unused), for timing tables and error messages.
inline constexpr int32_t kFrameStepCount = 16;
inline const char* const kFrameStepNames[kFrameStepCount + 1] = {
    "",
    "camera",
    "view_volume",
    "light_vertices",
    "geometry",
    "downsample",
    "shadow_maps",
    "lights",
    "light_hook",
    "shadows",
    "glows",
    "glow_hook",
    "streaks",
    "mipmaps",
    "occlusion",
    "composition",
    "final_hook",
};

} // namespace orvo
