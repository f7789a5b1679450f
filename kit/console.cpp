// kit/console.cpp - the run time's console: text colours, clearing, line input, waits.
#include "kit/console.hpp"

#include "kit/kit.hpp"
#include "kit/screen.hpp"
#include "platform/platform.hpp"

namespace platform {

namespace {
ColorPair normal_colors_ = {7, 0};
ColorPair text_colors_ = {7, 0};

constexpr int32_t kStepMs = 100;
}  // namespace

void SetUpConsole() {
  uint8_t attr = StartScreen();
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

void SetTextColor(int fg) {
  text_colors_.fg = static_cast<uint8_t>(fg & 0x0F);
}
void SetTextBackground(int bg) {
  text_colors_.bg = static_cast<uint8_t>(bg & 0x0F);
}
void NormalVideo() {
  text_colors_ = normal_colors_;
}
void SetTextColors(int fg, int bg) {
  SetTextColor(fg);
  SetTextBackground(bg);
}

bool ReadInputLine(String* line) {
  Text<kInputLineMax> typed;
  const int start_column = Cursor().column;
  const int row = Cursor().row;
  const uint8_t attr = PackAttr(text_colors_.fg, text_colors_.bg);
  // The echo runs on to the end of the row, so that a long answer can be read back; characters
  // beyond column 80 are taken but not shown. What it covers beyond the prompt's window, which
  // closing the window would not give back, is put back when the line ends.
  const int window_edge = EchoRightEdge(start_column, row);
  Cell covered[kColumns];
  for (int column = start_column; column <= kColumns; ++column)
    covered[column - 1] = CellAt(column, row);
  auto echo = [&](int index, uint8_t c) {
    if (start_column + index <= kColumns) PutCell(start_column + index, row, c, attr);
  };
  Present();
  bool entered = false;
  for (;;) {
    InputEvent event = WaitEvent();
    uint8_t c = event.code;
    const bool is_key = event.kind == EventKind::kKey;
    const bool printable = event.kind == EventKind::kChar || (is_key && c >= 32 && c < 127);
    if (is_key && c == key::kEnter) {
      entered = true;
      break;
    }
    if (is_key && c == key::kEsc) break;
    if (is_key && (c == key::kBackspace || c == 127)) {
      if (typed.length == 0) continue;
      typed.Cut(typed.length - 1);
      echo(typed.length, ' ');
    } else if (is_key && c == key::kCtrlU) {
      for (int i = 0; i < typed.length; ++i)
        echo(i, ' ');
      typed.Cut(0);
    } else if (printable && typed.length < kInputLineMax) {
      echo(typed.length, c);
      typed.Append(c);
    } else {
      continue;
    }
    const int column = start_column + typed.length;
    PlaceCursor(column > kColumns ? kColumns : column, row);
    Present();
  }
  for (int column = start_column > window_edge ? start_column : window_edge + 1; column <= kColumns;
       ++column)
    PutCell(column, row, covered[column - 1].ch, covered[column - 1].attr);
  if (entered) line->Assign(typed);
  return entered;
}

bool KeyWaiting() {
  return KeyEventWaiting();
}

void Delay(int32_t milliseconds) {
  Present();
  if (milliseconds > 0) Sleep(milliseconds);
}

void ResetMouse() {
  RestartMouse();
}

void TimedWait(int32_t ms) {
  ResetMouse();
  const int32_t steps = ms / kStepMs;
  int32_t counter = 1;
  while (counter < steps) {
    Delay(kStepMs);
    ++counter;
    // The buttons' present state is read, not their presses: a button held down ends the wait.
    if (MousePresent() && MouseButtons() != 0) {
      counter = steps;
      ResetMouse();
    }
    if (KeyWaiting()) {
      counter = steps;
      // The key that ends the wait is consumed, so that the next reader does not act on it.
      GetKey();
    }
  }
}

}  // namespace platform
