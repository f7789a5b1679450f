// platform/backend.hpp - what a backend supplies to the portable kit and console.
//
// The portable part of platform/ (screen, kit, console, strings) is written once; each
// backend (terminal, headless, later DOS) provides these functions and the ones declared in
// files.hpp, system.hpp (but for the program's name), printer.hpp and output.hpp (but for
// EncodeText). The core never includes this header.
#pragma once

#include <cstdint>

#include "kit/kit.hpp"

namespace platform::backend {

enum class EventKind : uint8_t {
  kKey,   // a KeyCode: characters 1 to 127, extended keys and mouse events
  kChar,  // a typed character 128 to 255 of code page 437 (for line input only)
};

struct InputEvent {
  EventKind kind = EventKind::kKey;
  uint8_t code = 0;
};

// Console set-up: the screen is taken over; returns the attribute at the cursor at start.
uint8_t StartScreen();
bool ColorDisplay();
bool MousePresent();

// Shows the video memory (a terminal draws what changed; headless does nothing).
void Present();
// What the core did to rows 1 to 24 since it last drew them whole: moved them up by rows (down
// when negative, 0 not at all; a move of 24 or more leaves none of them) and drew the rest. Good
// for the next Present only, and only a hint: a backend that sends the changes may look at that
// shift first, and checks it against what it shows. One that draws video memory ignores it.
void HintScroll(int rows);

// Waits for the next event (the mouse reference point is taken when the wait begins).
InputEvent WaitEvent();
// A keyboard key is waiting; mouse movements waiting are not keys.
bool KeyWaiting();
uint8_t MouseButtons();
void ResetMouse();
void Delay(int32_t milliseconds);

}  // namespace platform::backend
