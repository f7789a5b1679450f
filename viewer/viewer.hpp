// viewer/viewer.hpp - the viewer: one decoded section full-screen, its status line and keys.
#pragma once

#include <cstdint>

#include "platform/text.hpp"

namespace viewer {

struct ViewerState {
  int16_t TopLine = 1;
  int16_t BottomLine = 0;
  int16_t PageHeight = 24;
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
void RunViewer();

}  // namespace viewer
