// viewer/message_box.hpp - the message box, the timed waits and the console colour helper.
#pragma once

#include <cstdint>

#include "kit/text.hpp"

namespace viewer {

// Shows text on row 19 of a yellow-on-red box on rows 18 to 20 until a key or a mouse button.
void MessageBox(platform::TextView text);
// Reads KeyCodes until one is not a mouse movement.
void WaitForKey();
// Waits ms in steps of 100 ms, ended early by a key (consumed) or a mouse button.
void TimedWait(int32_t ms);
void ResetMouse();
void SetTextColors(int fg, int bg);

}  // namespace viewer
