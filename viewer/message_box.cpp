// viewer/message_box.cpp - the message box, the timed waits and the console colour helper.
//
// These are the small screen services that start-up, the self-check and printing share. None
// of them keeps state between calls; the message box takes one kit window and gives it back.
#include "viewer/message_box.hpp"

#include "kit/console.hpp"
#include "kit/kit.hpp"

namespace viewer {

namespace {

constexpr int32_t kStepMs = 100;

// A mouse that merely moves, or a window that changed its size, is no answer to a message.
bool PassesUnanswered(platform::KeyCode code) {
  return (code >= platform::key::kMouseUp && code <= platform::key::kMouseRight) ||
         code == platform::key::kScreenChanged;
}

}  // namespace

void MessageBox(platform::TextView text) {
  // The caller's text may live in a buffer that the box's own calls reuse.
  const platform::String message(text);
  platform::CursorOff();
  platform::OpenWindow(1, 18, 80, 20, 14, 4, platform::kFrameDouble);
  platform::WriteCentered(1, 80, 19, 14, 4, message);
  WaitForKey();
  platform::CloseWindow();
  // Closing the window brings back the cursor as it was; the box leaves it hidden in any case.
  platform::CursorOff();
}

void WaitForKey() {
  // Neither must dismiss what the reader has not yet read.
  while (PassesUnanswered(platform::GetKey())) {
  }
}

void TimedWait(int32_t ms) {
  ResetMouse();
  const int32_t steps = ms / kStepMs;
  int32_t counter = 1;
  while (counter < steps) {
    platform::Delay(kStepMs);
    ++counter;
    // The buttons' present state is read, not their presses: a button held down ends the wait.
    if (platform::MousePresent() && platform::MouseButtons() != 0) {
      counter = steps;
      ResetMouse();
    }
    if (platform::KeyWaiting()) {
      counter = steps;
      // The key that ends the wait is consumed, so that the next reader does not act on it.
      platform::GetKey();
    }
  }
}

void ResetMouse() {
  platform::ResetMouse();
}

void SetTextColors(int fg, int bg) {
  platform::SetTextColor(fg);
  platform::SetTextBackground(bg);
}

}  // namespace viewer
