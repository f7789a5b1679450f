// viewer/message_box.cpp - placeholder until the message box lands.
#include "viewer/message_box.hpp"

namespace viewer {

void MessageBox(platform::TextView) {}
void WaitForKey() {}
void TimedWait(int32_t) {}
void ResetMouse() {}
void SetTextColors(int, int) {}

}  // namespace viewer
