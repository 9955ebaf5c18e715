#include "app/KeyCodes.h"

#include <SDL_mouse.h>

#include <cstring>

namespace corvane {

namespace {

// The character a US-layout key gives with Shift, for the keys whose
// unshifted character is punctuation or a digit.
char shifted(char c)
{
    static const char plain[] = "1234567890-=[]\\;',./`";
    static const char shift[] = "!@#$%^&*()_+{}|:\"<>?~";
    const char* at = std::strchr(plain, c);
    return at && c ? shift[at - plain] : c;
}

} // namespace

int32_t translateKey(SDL_Keycode sym, uint16_t modifiers)
{
    switch (sym) {
    case SDLK_UP: return KeyUp;
    case SDLK_DOWN: return KeyDown;
    case SDLK_RIGHT: return KeyRight;
    case SDLK_LEFT: return KeyLeft;
    case SDLK_INSERT: return KeyInsert;
    case SDLK_HOME: return KeyHome;
    case SDLK_END: return KeyEnd;
    case SDLK_PAGEUP: return KeyPageUp;
    case SDLK_PAGEDOWN: return KeyPageDown;
    case SDLK_DELETE: return KeyDelete;
    case SDLK_RSHIFT: return KeyRightShift;
    case SDLK_LSHIFT: return KeyLeftShift;
    case SDLK_RCTRL: return KeyRightCtrl;
    case SDLK_LCTRL: return KeyLeftCtrl;
    case SDLK_ESCAPE: return KeyEscape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyEnter;
    case SDLK_BACKSPACE: return KeyBackspace;
    case SDLK_TAB: return KeyTab;
    case SDLK_SPACE: return KeySpace;
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_PERIOD: return (modifiers & KMOD_NUM) ? '.' : 0;
    default: break;
    }
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return (modifiers & KMOD_NUM) ? '1' + (sym - SDLK_KP_1) : 0;
    if (sym == SDLK_KP_0)
        return (modifiers & KMOD_NUM) ? '0' : 0;
    // Keys without a character of their own carry the scancode bit.
    if (sym & SDLK_SCANCODE_MASK)
        return 0;
    if (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) {
        // Ctrl with a letter gives its control character, as a terminal
        // would; other chords produce nothing.
        if ((modifiers & KMOD_CTRL) && !(modifiers & (KMOD_ALT | KMOD_GUI)) && sym >= 'a' && sym <= 'z')
            return sym - 'a' + 1;
        return 0;
    }
    bool shift = (modifiers & KMOD_SHIFT) != 0;
    if (sym >= 'a' && sym <= 'z') {
        bool upper = shift != ((modifiers & KMOD_CAPS) != 0);
        return upper ? sym - 'a' + 'A' : sym;
    }
    if (sym >= 32 && sym < 127)
        return shift ? shifted(static_cast<char>(sym)) : sym;
    // Layout characters beyond ASCII: their code point, when it fits one
    // UTF-16 unit.
    if (sym >= 128 && sym <= 0xFFFF && !(sym >= 0xD800 && sym <= 0xDFFF))
        return sym;
    return 0;
}

int32_t translateMouseButton(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return MouseLeft;
    case SDL_BUTTON_RIGHT: return MouseRight;
    case SDL_BUTTON_MIDDLE: return MouseMiddle;
    default: return 0;
    }
}

} // namespace corvane
