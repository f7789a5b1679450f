// kit/console.hpp - the run time's console: its text colours, clearing, line input, waits.
//
// The console's colours are used by ClearScreen and the echo of typed input only; the kit's
// writes take their colours as arguments.
#pragma once

#include <cstdint>

#include "kit/text.hpp"

namespace platform {

struct ColorPair {
  uint8_t fg;
  uint8_t bg;
};

// Takes NormalColors from the screen (blink bit cleared) and makes them the current colours.
void SetUpConsole();
ColorPair NormalColors();
ColorPair CurrentTextColors();

void ClearScreen();
void SetTextColor(int fg);
void SetTextBackground(int bg);
void NormalVideo();
// SetTextColor and SetTextBackground at once.
void SetTextColors(int fg, int bg);

// The longest line ReadInputLine accepts.
constexpr int kInputLineMax = 126;
// Reads a line typed at the cursor, echoed in the current text colours from the cursor to the
// end of the row; Backspace edits, Ctrl-U empties it. Enter ends it: the line replaces *line
// and the result is true. Esc leaves it: *line is left as it was and the result is false.
// Characters typed in the terminal arrive as code page 437 bytes.
bool ReadInputLine(String* line);

// True when a keyboard key is waiting (mouse movements do not count).
bool KeyWaiting();
// Waits the given milliseconds; the screen is shown first.
void Delay(int32_t milliseconds);
// Resets the mouse driver when there is one; its reply is not used.
void ResetMouse();
// Waits ms in steps of 100 ms, ended early by a key (consumed) or a mouse button: the pauses of
// the start-up's screens, which a reader may cut short.
void TimedWait(int32_t ms);

}  // namespace platform
