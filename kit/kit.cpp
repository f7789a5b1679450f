// kit/kit.cpp - the window kit over the video memory.
//
// Windows are a stack of saved rectangles with the cursor as it was; the kit keeps them in
// fixed storage of its own, so opening a window never allocates.
#include "kit/kit.hpp"

#include "kit/screen.hpp"
#include "platform/platform.hpp"

namespace platform {

namespace {

struct FrameChars {
  uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

// Styles 0 to 4 pick code page 437 frame sets. A style outside them is itself the character, cut
// to 8 bits, for all six places: 176 draws the whole frame with character 176.
FrameChars FrameFor(int style) {
  switch (style) {
    case 0:
      return {' ', ' ', ' ', ' ', ' ', ' '};
    case 1:
      return {218, 191, 192, 217, 196, 179};
    case 2:
      return {201, 187, 200, 188, 205, 186};
    case 3:
      return {214, 183, 211, 189, 196, 186};
    case 4:
      return {213, 184, 212, 190, 205, 179};
    default: {
      uint8_t c = static_cast<uint8_t>(style);
      return {c, c, c, c, c, c};
    }
  }
}

// The bounds are inclusive and count from 1. The cells are packed row by row from index 0 at the
// window's own width, so they can be read back only with the same bounds; each slot has room for a
// full screen.
struct SavedWindow {
  int left, top, right, bottom;
  Cell cells[kRows * kColumns];
};

// The saved areas hold no initialised members, so that they take no room in a program file;
// the cursors, which do, are kept apart.
SavedWindow windows_[kMaxWindows] = {};
// Shares its index with windows_: entry n is the cursor as it was before window n opened.
CursorState saved_cursors_[kMaxWindows];
// Both the number of open windows and the index of the next free slot; the top window is at
// open_windows_ - 1.
int open_windows_ = 0;

bool color_display_ = true;
bool mouse_present_ = false;

int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

// Forgets open windows without putting back the cells they cover. The display and mouse answers
// are asked for once here and kept.
void SetUpKit() {
  open_windows_ = 0;
  color_display_ = DisplayHasColor();
  mouse_present_ = MouseInstalled();
}

// The background goes in the high four bits: fg 7 on bg 1 gives 0x17. Larger values wrap, so
// colour 16 becomes 0.
uint8_t PackAttr(int fg, int bg) {
  return static_cast<uint8_t>(((bg & 0x0F) << 4) | (fg & 0x0F));
}

// The cells and cursor must be saved before FillFrame draws, or closing would bring back the frame
// instead of what lay under it.
void OpenWindow(int left, int top, int right, int bottom, int fg, int bg, int style) {
  if (open_windows_ == kMaxWindows) FailProgram(8, "window kit", "too many windows open");
  saved_cursors_[open_windows_] = Cursor();
  SavedWindow& w = windows_[open_windows_++];
  // Clamped so that CellAt is asked only for cells on the screen: left -3 is saved as 1.
  w.left = Clamp(left, 1, kColumns);
  w.right = Clamp(right, 1, kColumns);
  w.top = Clamp(top, 1, kRows);
  w.bottom = Clamp(bottom, 1, kRows);
  int i = 0;
  for (int row = w.top; row <= w.bottom; ++row)
    for (int column = w.left; column <= w.right; ++column)
      w.cells[i++] = CellAt(column, row);
  FillFrame(left, top, right, bottom, fg, bg, style);
}

// Closes the window opened last and does nothing when none is open. The loops must run in the same
// order as those of OpenWindow, since the cells carry no positions.
void CloseWindow() {
  if (open_windows_ == 0) return;
  SavedWindow& w = windows_[--open_windows_];
  int i = 0;
  for (int row = w.top; row <= w.bottom; ++row)
    for (int column = w.left; column <= w.right; ++column, ++i)
      PutCell(column, row, w.cells[i].ch, w.cells[i].attr);
  Cursor() = saved_cursors_[open_windows_];
}

int OpenWindowCount() {
  return open_windows_;
}

// Only the top window counts. With one over columns 20 to 60, a position inside gives 60, so
// ReadInputLine puts back columns 61 to 80 itself.
int EchoRightEdge(int column, int row) {
  if (open_windows_ == 0) return kColumns;
  const SavedWindow& w = windows_[open_windows_ - 1];
  const bool inside = column >= w.left && column <= w.right && row >= w.top && row <= w.bottom;
  return inside ? w.right : kColumns;
}

void WriteAttr(int column, int row, uint8_t attr, TextView text) {
  PutCells(column, row, text.chars, text.length < kColumns ? text.length : kColumns, attr);
}

void WriteAt(int column, int row, int fg, int bg, TextView text) {
  WriteAttr(column, row, PackAttr(fg, bg), text);
}

// An odd blank goes to the right: 5 characters in columns 1 to 80 start at 38, with 37 blanks
// before and 38 after. Text too long for the span starts at left and is not cut at right.
void WriteCentered(int left, int right, int row, int fg, int bg, TextView text) {
  int span = right - left + 1;
  int start = text.length >= span ? left : left + (span - text.length) / 2;
  WriteAt(start, row, fg, bg, text);
}

void DrawFrame(int left, int top, int right, int bottom, int fg, int bg, int style) {
  FrameChars f = FrameFor(style);
  uint8_t attr = PackAttr(fg, bg);
  for (int column = left + 1; column < right; ++column) {
    PutCell(column, top, f.horizontal, attr);
    PutCell(column, bottom, f.horizontal, attr);
  }
  for (int row = top + 1; row < bottom; ++row) {
    PutCell(left, row, f.vertical, attr);
    PutCell(right, row, f.vertical, attr);
  }
  PutCell(left, top, f.top_left, attr);
  PutCell(right, top, f.top_right, attr);
  PutCell(left, bottom, f.bottom_left, attr);
  PutCell(right, bottom, f.bottom_right, attr);
}

void FillFrame(int left, int top, int right, int bottom, int fg, int bg, int style) {
  DrawFrame(left, top, right, bottom, fg, bg, style);
  ClearArea(left + 1, top + 1, right - 1, bottom - 1, fg, bg);
}

void ClearArea(int left, int top, int right, int bottom, int fg, int bg) {
  FillArea(left, top, right, bottom, fg, bg, ' ');
}

void FillArea(int left, int top, int right, int bottom, int fg, int bg, uint8_t ch) {
  uint8_t attr = PackAttr(fg, bg);
  for (int row = top; row <= bottom; ++row)
    FillCells(left, row, right - left + 1, ch, attr);
}

// Takes the side character of the frame style, so the bar matches a frame drawn with that style.
void DrawVerticalBar(int column, int top, int bottom, int fg, int bg, int style) {
  uint8_t attr = PackAttr(fg, bg);
  uint8_t ch = FrameFor(style).vertical;
  for (int row = top; row <= bottom; ++row)
    PutCell(column, row, ch, attr);
}

void CursorOff() {
  Cursor().shape = CursorShape::kHidden;
}
void CursorOn() {
  Cursor().shape = CursorShape::kUnderline;
}

void PlaceCursor(int column, int row) {
  Cursor().column = Clamp(column, 1, kColumns);
  Cursor().row = Clamp(row, 1, kRows);
}

KeyCode GetKey() {
  Present();
  for (;;) {
    InputEvent event = WaitEvent();
    // A typed character beyond ASCII means something only to line input; commands ignore it.
    if (event.kind != EventKind::kKey || event.code == 0) continue;
    // This test relies on the mouse codes lying together from kMouseUp to kLeftButton.
    if (!mouse_present_ && event.code >= key::kMouseUp && event.code <= key::kLeftButton) continue;
    return event.code;
  }
}

uint8_t MouseButtons() {
  return mouse_present_ ? MouseButtonsHeld() : 0;
}

bool ColorDisplay() {
  return color_display_;
}
// Gives 24 only when the display reports exactly 24 rows; any other height, 50 for instance,
// counts as 25.
int ScreenRows() {
  return DisplayRows() == kRows - 1 ? kRows - 1 : kRows;
}
bool MousePresent() {
  return mouse_present_;
}

}  // namespace platform
