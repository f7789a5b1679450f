// platform/linux/colors.hpp - how an attribute byte looks on a terminal of so many colours.
//
// A pure function, so that the PC-to-ANSI order and the fallbacks for 8 colours and for
// monochrome terminals can be tested without a terminal.
#pragma once

#include <cstdint>

namespace platform::terminal {

struct CellLook {
  int fg = -1;  // ANSI colour numbers; -1 on a terminal without colours
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool hidden = false;  // monochrome text in its own background colour: drawn as a blank
};

// The ANSI colour of a PC colour 0 to 15 (PC 1 blue is ANSI 4, PC 4 red ANSI 1, ...).
int AnsiColor(int pc_color);

// colors is the number of colours the terminal has: 16 or more shows the bright colours 8 to 15
// as foreground and background; 8 shows a bright foreground in bold and a bright background in
// its dark form; fewer than 8 is monochrome: reverse video where the background is lighter than
// the foreground, bold for a bright foreground.
CellLook LookOf(uint8_t attr, int colors);

}  // namespace platform::terminal
