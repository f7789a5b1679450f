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
// The rows the screens are laid out for: 25, or 24 where the terminal has exactly 24 rows. A
// backend whose screen is always 25 rows says 25. When the answer changes during a wait,
// WaitEvent reports key::kScreenChanged once.
int ScreenRows();

// Shows the video memory (a terminal draws what changed; headless does nothing).
void Present();

// Waits for the next event (the mouse reference point is taken when the wait begins).
InputEvent WaitEvent();
// A keyboard key is waiting; mouse movements waiting are not keys.
bool KeyWaiting();
uint8_t MouseButtons();
void ResetMouse();
void Delay(int32_t milliseconds);

}  // namespace platform::backend
