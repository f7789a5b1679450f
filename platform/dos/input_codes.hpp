// platform/dos/input_codes.hpp - BIOS keys and mouse moves as the viewer's events.
//
// Pure functions, so that the host's tests can check them without DOS.
#pragma once

#include <cstdint>

#include "platform/platform.hpp"

namespace dos {

// The event of a key as int 16h gives it (AL, AH): a character below 128 is its KeyCode, one
// from 128 a typed character for line input, an extended key (AL 0 or E0h) 128 + its scan
// code or, for the scan codes 128 to 140, scan code + 6. Extended keys with other scan codes
// give code 0 (not reported), so that no key takes a mouse event's code.
platform::InputEvent KeyEvent(uint8_t ascii, uint8_t scan);

// The KeyCode of a mouse at (dx, dy) pixels from the middle, 8 to a character cell: one row up,
// three down, three columns left or five right is a move; 0 when it is none.
platform::KeyCode MouseMoveCode(int32_t dx, int32_t dy);

}  // namespace dos
