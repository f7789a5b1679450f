// viewer/message_box.hpp - the message box and the wait for a key that dismisses it.
#pragma once

#include <cstdint>

#include "kit/text.hpp"

namespace viewer {

// Shows text on row 19 of a yellow-on-red box on rows 18 to 20 until a key or a mouse button.
void MessageBox(platform::TextView text);
// Reads KeyCodes until one is not a mouse movement.
void WaitForKey();

}  // namespace viewer
