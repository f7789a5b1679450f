// platform/dos/mouse.hpp - the mouse driver (int 33h) as the key reader uses it.
#pragma once

#include <cstdint>

namespace dos {

// Resets the driver (function 0); true when a driver answers and reports a mouse.
bool ResetMouseDriver();
// The buttons held now (bit 0 left, bit 1 right).
uint8_t HeldButtons();

}  // namespace dos
