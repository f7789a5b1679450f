// platform/linux/colors.cpp - the PC's 16 text colours on ANSI terminals and monochrome ones.
#include "platform/linux/colors.hpp"

namespace platform::terminal {

namespace {

// PC colour order is blue-green-red in the bits, ANSI order red-green-blue.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Luminance of the PC palette (0xAA per channel, brown's green at 0x55, 0x55 added for the bright
// colours), weighted 30/59/11 and scaled to whole numbers.
constexpr int kLuminance[16] = {0,  19,  100, 119, 51,  70,  101, 170,
                                85, 104, 185, 204, 136, 155, 236, 255};

}  // namespace

int AnsiColor(int pc_color) {
  return kAnsiOfPc[pc_color & 7] + (pc_color & 8);
}

CellLook LookOf(uint8_t attr, int colors) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x0F;
  CellLook look;
  if (colors >= 16) {
    look.fg = AnsiColor(fg);
    look.bg = AnsiColor(bg);
  } else if (colors >= 8) {
    look.fg = AnsiColor(fg & 7);
    look.bg = AnsiColor(bg & 7);
    look.bold = (fg & 8) != 0;
  } else if (fg == bg) {
    look.hidden = true;
  } else if (kLuminance[bg] > kLuminance[fg]) {
    look.reverse = true;
  } else {
    look.bold = (fg & 8) != 0;
  }
  return look;
}

}  // namespace platform::terminal
