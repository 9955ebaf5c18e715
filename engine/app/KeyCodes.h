#pragma once

#include <SDL_keycode.h>

#include <cstdint>

namespace corvane {

// Key codes handed to onKeyDown and onKeyUp.
enum KeyCode : int32_t {
    KeyNone = 0,
    KeyBackspace = 8,
    KeyTab = 9,
    KeyEnter = 13,
    KeyEscape = 27,
    KeySpace = 32,
    KeyDelete = 127,
    KeyUp = 273,
    KeyDown = 274,
    KeyRight = 275,
    KeyLeft = 276,
    KeyInsert = 277,
    KeyHome = 278,
    KeyEnd = 279,
    KeyPageUp = 280,
    KeyPageDown = 281,
    KeyRightShift = 303,
    KeyLeftShift = 304,
    KeyRightCtrl = 305,
    KeyLeftCtrl = 306,
};

// Mouse buttons handed to onMouseDown and onMouseUp; the wheel reports
// WheelAway (turned away from the user) or WheelToward through onMouseDown.
enum MouseButton : int32_t {
    MouseLeft = 1,
    MouseRight = 2,
    MouseMiddle = 3,
    MouseWheelToward = 4,
    MouseWheelAway = 5,
};

// The code of a key: the navigation keys, Delete and the sided Shift and
// Ctrl keys have fixed codes; every other key gives the character it
// produces with the modifiers held (Shift and Caps Lock), as a UTF-16 code
// unit, and 0 when it produces no single character (Alt keys, function
// keys, ...).
int32_t translateKey(SDL_Keycode sym, uint16_t modifiers);

// SDL's button numbers (left 1, middle 2, right 3) to ours; 0 for others.
int32_t translateMouseButton(uint8_t sdlButton);

} // namespace corvane
