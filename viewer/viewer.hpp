// viewer/viewer.hpp - the viewer: one decoded section full-screen, its status line and keys.
#pragma once

#include <cstdint>

#include "kit/text.hpp"

namespace viewer {

// One run of the viewer over the section in the LineTable; the commands of find.hpp change it
// and the next pass of the key loop shows the result.
struct ViewerState {
  int16_t TopLine = 1;
  int16_t BottomLine = 0;
  int16_t PageHeight = 24;
  // The rows of the screen the page is laid out for (ScreenRows): the status line is the last
  // one and the text rows stand above it. A change of the screen lays the page out again.
  int16_t ScreenRows = 25;
  int16_t ShownTop = 0;
  uint8_t StatusChoice = 1;
  platform::String SearchText;
  int16_t SearchLine = 0;
  int16_t HitColumn = 0;
  platform::String HitText;
  bool Redraw = false;
  bool Jumped = false;
  bool Quit = false;
};

// Decodes the current section's block into the LineTable, runs the viewer until the reader
// leaves it, then releases the LineTable.
void ShowSection();
// Shows the LineTable's LineCount lines in TextColors with the status line in StatusColors
// until the reader quits; the screen is left as it was at the end.
void RunViewer();
// Writes line L as a full 80-column row on its row of the page, then the hit's highlight.
void DrawLine(const ViewerState& state, int line);

}  // namespace viewer
