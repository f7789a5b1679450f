// platform/browser/screen.cpp - the screen, input and clock of the web page.
//
// The video memory goes to the page whole at each Present; the page draws the cells that
// changed and keeps the screen's text in the document for screen readers and selection. Keys,
// the mouse and touch are queued by the page, which also decides what counts as a key waiting.
#include "kit/screen.hpp"
#include "platform/browser/browser.hpp"
#include "platform/platform.hpp"

namespace platform {

uint8_t StartScreen() {
  // The page starts blank, 7 on 0, as a freshly started PC's text screen.
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      CellAt(column, row) = Cell{' ', 0x07};
  Cursor() = CursorState{};
  return 0x07;
}

bool DisplayHasColor() {
  return true;
}

// The page's screen is always 25 rows.
int DisplayRows() {
  return kRows;
}

bool MouseInstalled() {
  return true;
}

// The page draws the cells that changed; a scroll needs no hint.
void HintScroll(int) {}

void Present() {
  const CursorState& cursor = Cursor();
  browser::Show(ScreenCells(), cursor.column, cursor.row,
                cursor.shape == CursorShape::kHidden ? 0 : 1);
}

InputEvent WaitEvent() {
  Present();
  const int event = browser::WaitForEvent();
  return {(event >> 8) != 0 ? EventKind::kChar : EventKind::kKey, static_cast<uint8_t>(event)};
}

bool KeyEventWaiting() {
  return browser::KeyWaiting() != 0;
}

uint8_t MouseButtonsHeld() {
  return static_cast<uint8_t>(browser::ButtonsHeld());
}

void RestartMouse() {
  browser::ForgetMouse();
}

void Sleep(int32_t milliseconds) {
  if (milliseconds > 0) browser::SleepFor(milliseconds);
}

}  // namespace platform
