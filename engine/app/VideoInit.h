#pragma once

namespace corvane {

// Starts SDL's video subsystem. With an X display named in DISPLAY (and no
// driver chosen through SDL_VIDEODRIVER) it insists on the x11 driver and
// tries a few times: a busy X server now and then refuses a connection, and
// SDL would then quietly pick a driver without a visible window or GLX.
// Without any display it refuses the drivers that show nothing (offscreen,
// dummy) unless SDL_VIDEODRIVER asks for one.
bool initVideoSubsystem();

} // namespace corvane
