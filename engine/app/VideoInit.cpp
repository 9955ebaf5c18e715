/*
 * Starts SDL video with up to 20 attempts 25 ms apart. It keeps the driver SDL picked only when
 * that driver fits the environment: any driver when SDL_VIDEODRIVER is set, x11 when DISPLAY is
 * set, and otherwise anything but offscreen and dummy.
 */
#include "app/VideoInit.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace corvane {

bool initVideoSubsystem()
{
    const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    const bool wantX11 = std::getenv("DISPLAY") != nullptr && !chosen;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt > 0)
            SDL_Delay(25);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            continue;
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string name = driver ? driver : "";
        if (chosen || (wantX11 ? name == "x11" : name != "offscreen" && name != "dummy"))
            return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // A refused x11 connection is worth retrying, but with no display every retry would land
        // on the same driver that shows nothing.
        if (wantX11) {
            SDL_SetError("cannot connect to the X display %s", std::getenv("DISPLAY"));
        } else {
            // Without a display SDL falls back to drivers that show nothing.
            SDL_SetError("no display to show a window on (DISPLAY is not set)");
            return false;
        }
    }
    return false;
}

} // namespace corvane
