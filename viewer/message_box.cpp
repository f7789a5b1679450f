// viewer/message_box.cpp - the message box and the wait for a key that dismisses it.
//
// The small screen service that start-up and printing share. It keeps no state between calls;
// the box takes one kit window and gives it back.
#include "viewer/message_box.hpp"

#include "kit/console.hpp"
#include "kit/kit.hpp"

namespace viewer {

namespace {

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

}  // namespace viewer
