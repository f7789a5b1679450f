// platform/console.cpp - the run time's console: text colours, clearing, line input, waits.
#include "platform/console.hpp"

#include "platform/backend.hpp"
#include "platform/kit.hpp"
#include "platform/screen.hpp"

namespace platform {

namespace {
// Both pairs hold 7 on 0 only until SetUpConsole replaces them; after that normal_colors_ stays
// fixed and is what NormalVideo restores.
ColorPair normal_colors_ = {7, 0};
ColorPair text_colors_ = {7, 0};
}  // namespace

// A start attribute of 0x9F gives foreground 15 and background 1, as the mask 0x07 drops bit 7.
void SetUpConsole() {
  uint8_t attr = backend::StartScreen();
  // The blink bit is not a colour.
  normal_colors_ = {static_cast<uint8_t>(attr & 0x0F), static_cast<uint8_t>((attr >> 4) & 0x07)};
  text_colors_ = normal_colors_;
}

ColorPair NormalColors() {
  return normal_colors_;
}
ColorPair CurrentTextColors() {
  return text_colors_;
}

void ClearScreen() {
  FillArea(1, 1, kColumns, kRows, text_colors_.fg, text_colors_.bg, ' ');
  PlaceCursor(1, 1);
}

// Only the low four bits count, so 17 sets colour 1.
void SetTextColor(int fg) {
  text_colors_.fg = static_cast<uint8_t>(fg & 0x0F);
}
void SetTextBackground(int bg) {
  text_colors_.bg = static_cast<uint8_t>(bg & 0x0F);
}
void NormalVideo() {
  text_colors_ = normal_colors_;
}

// The line is gathered in typed and reaches *line only after Enter, the one key that ends the
// loop.
void ReadInputLine(String* line) {
  Text<kInputLineMax> typed;
  const int start_column = Cursor().column;
  const int row = Cursor().row;
  const uint8_t attr = PackAttr(text_colors_.fg, text_colors_.bg);
  // The echo stops at the right edge of the prompt's window (or of the screen); the characters
  // beyond it are still taken.
  const int last_column = EchoRightEdge(start_column, row);
  backend::Present();
  for (;;) {
    backend::InputEvent event = backend::WaitEvent();
    uint8_t c = event.code;
    // Key events from 128 up are extended keys or mouse events, so such codes count as text only
    // when they come as kChar.
    bool printable = event.kind == backend::EventKind::kChar ||
                     (event.kind == backend::EventKind::kKey && c >= 32 && c < 127);
    if (event.kind == backend::EventKind::kKey && c == key::kEnter) break;
    if (event.kind == backend::EventKind::kKey && (c == key::kBackspace || c == 127)) {
      // With nothing typed, erasing would run back into the prompt.
      if (typed.length == 0) continue;
      typed.Cut(typed.length - 1);
      // The length is already reduced here: from column 10, cutting three characters to two blanks
      // column 12.
      if (start_column + typed.length <= last_column)
        PutCell(start_column + typed.length, row, ' ', attr);
    } else if (printable && typed.length < kInputLineMax) {
      if (start_column + typed.length <= last_column)
        PutCell(start_column + typed.length, row, c, attr);
      typed.Append(c);
    } else {
      continue;
    }
    // With start 70 and edge 80, the cursor stays at 80 from the tenth character on.
    int column = start_column + typed.length;
    PlaceCursor(column > last_column ? last_column : column, row);
    backend::Present();
  }
  line->Assign(typed);
}

bool KeyWaiting() {
  return backend::KeyWaiting();
}

void Delay(int32_t milliseconds) {
  // Drawing first makes pending output visible during the pause, and happens even when the time is
  // zero or negative.
  backend::Present();
  if (milliseconds > 0) backend::Delay(milliseconds);
}

void ResetMouse() {
  backend::ResetMouse();
}

}  // namespace platform
