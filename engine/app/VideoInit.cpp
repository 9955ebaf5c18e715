#include "app/VideoInit.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace corvane {

bool initVideoSubsystem()
{
    const bool wantX11 = std::getenv("DISPLAY") != nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt > 0)
            SDL_Delay(25);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            continue;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!wantX11 || (driver && std::strcmp(driver, "x11") == 0))
            return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("cannot connect to the X display %s", std::getenv("DISPLAY"));
    }
    return false;
}

} // namespace corvane
