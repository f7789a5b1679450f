// kit/kit.hpp - the text-mode window kit: windows, frames, writes, the cursor, keys.
//
// Writes go to the video memory of screen.hpp, ignore the console's text colours and never move
// the cursor. Columns and rows count from 1; anything that falls off the screen is clipped.
#pragma once

#include <cstdint>

#include "kit/text.hpp"
#include "platform/platform.hpp"

namespace platform {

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
