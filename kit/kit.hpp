// kit/kit.hpp - the text-mode window kit: windows, frames, writes, the cursor, keys.
//
// Writes go to the video memory of screen.hpp, ignore the console's text colours and never move
// the cursor. Columns and rows count from 1; anything that falls off the screen is clipped.
#pragma once

#include <cstdint>

#include "kit/text.hpp"

namespace platform {

// The one-byte code GetKey returns: ordinary characters as their code, extended keys as
// 128 + BIOS scan code, mouse events 128 to 133.
using KeyCode = uint8_t;

namespace key {
constexpr KeyCode kBackspace = 8;
constexpr KeyCode kCtrlU = 21;
constexpr KeyCode kEnter = 13;
constexpr KeyCode kEsc = 27;
constexpr KeyCode kSpace = 32;
constexpr KeyCode kMouseUp = 128;
constexpr KeyCode kMouseDown = 129;
constexpr KeyCode kMouseLeft = 130;
constexpr KeyCode kMouseRight = 131;
constexpr KeyCode kRightButton = 132;
constexpr KeyCode kLeftButton = 133;
constexpr KeyCode kAltP = 128 + 25;
constexpr KeyCode kAltD = 128 + 32;
constexpr KeyCode kF1 = 128 + 59;
constexpr KeyCode kHome = 128 + 71;
constexpr KeyCode kUp = 128 + 72;
constexpr KeyCode kPgUp = 128 + 73;
constexpr KeyCode kLeft = 128 + 75;
constexpr KeyCode kRight = 128 + 77;
constexpr KeyCode kEnd = 128 + 79;
constexpr KeyCode kDown = 128 + 80;
constexpr KeyCode kPgDn = 128 + 81;
// Not a key: the screen's rows changed while the program waited (scan code 28 is never
// reported as an extended key). Whoever lays out a screen looks at ScreenRows again.
constexpr KeyCode kScreenChanged = 128 + 28;
}  // namespace key

// Mouse buttons as MouseButtons reports them.
constexpr uint8_t kLeftButtonDown = 1;
constexpr uint8_t kRightButtonDown = 2;

// Frame styles: 0 blanks, 1 single, 2 double, 3 double vertical / single horizontal,
// 4 single vertical / double horizontal; any other value is drawn as that character.
constexpr int kFrameBlank = 0;
constexpr int kFrameSingle = 1;
constexpr int kFrameDouble = 2;

// The kit keeps this many windows open at once; opening one more ends the program.
constexpr int kMaxWindows = 4;

// Sets the kit up: no window open, the display's properties taken from the backend.
void SetUpKit();

uint8_t PackAttr(int fg, int bg);

// Saves the rectangle's cells and the cursor, draws the frame and blanks the inside in fg on bg.
void OpenWindow(int left, int top, int right, int bottom, int fg, int bg, int style);
// Puts back what the most recent OpenWindow saved; with no window open it does nothing.
void CloseWindow();
int OpenWindowCount();
// The right edge of the most recently opened window when (column, row) lies inside it, else the
// screen's last column: line input puts back what its echo covered beyond it, since closing the
// window does not.
int EchoRightEdge(int column, int row);

void WriteAt(int column, int row, int fg, int bg, TextView text);
void WriteAttr(int column, int row, uint8_t attr, TextView text);
void WriteCentered(int left, int right, int row, int fg, int bg, TextView text);

void DrawFrame(int left, int top, int right, int bottom, int fg, int bg, int style);
void FillFrame(int left, int top, int right, int bottom, int fg, int bg, int style);
void ClearArea(int left, int top, int right, int bottom, int fg, int bg);
void FillArea(int left, int top, int right, int bottom, int fg, int bg, uint8_t ch);
void DrawVerticalBar(int column, int top, int bottom, int fg, int bg, int style);

void CursorOff();
void CursorOn();
void PlaceCursor(int column, int row);

// Waits for a key or, when MousePresent, a mouse event; never returns 0. The screen is shown
// before the wait begins.
KeyCode GetKey();
uint8_t MouseButtons();

bool ColorDisplay();
// The text rows the screens are laid out for: 25, or 24 on a terminal of 24 rows (the video
// memory keeps 25; the last one is then not shown). It may change between two GetKey calls.
int ScreenRows();
bool MousePresent();

}  // namespace platform
