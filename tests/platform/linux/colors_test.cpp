// tests/platform/linux/colors_test.cpp - PC attributes on terminals of 16, 8 and no colours.
#include "platform/linux/colors.hpp"

#include <gtest/gtest.h>

namespace {

using platform::terminal::AnsiColor;
using platform::terminal::CellLook;
using platform::terminal::LookOf;

// PC colours hold blue in bit 0 and red in bit 2, ANSI colours the other way round, so the two
// bits change places while green and the bright bit stay. PC 3, cyan, is 011 and becomes 110, or
// 6; bright blue, 9, becomes 12.
TEST(AnsiColor, PcOrderToAnsiOrder) {
  // black blue green cyan red magenta brown grey, then the bright forms
  constexpr int kExpected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE(pc);
    EXPECT_EQ(AnsiColor(pc), kExpected[pc]);
  }
}

// A PC attribute, the terminal's number of colours, and the look expected. The low four bits of
// the attribute are the foreground and the high four the background: 0x1E is 14 on 1, in ANSI
// order 11 on 4.
struct LookCase {
  const char* name;
  uint8_t attr;
  // 0 means a monochrome terminal, where the look's fg and bg are -1.
  int colors;
  CellLook look;  // fg, bg, bold, reverse, hidden
};

// With 8 colours a bright foreground turns into its dark form and bold, 11 into 3, while a bright
// background just loses its brightness. Without colours, grey behind a darker text becomes
// reverse, a bright foreground becomes bold, and black on black is hidden.
const LookCase kLookCases[] = {
    {"yellow on blue, 256 colours", 0x1E, 256, {11, 4, false, false, false}},
    {"white on red, 16 colours", 0x4F, 16, {15, 1, false, false, false}},
    {"black on cyan", 0x30, 16, {0, 6, false, false, false}},
    {"brown", 0x06, 16, {3, 0, false, false, false}},
    {"bright background", 0xE1, 16, {4, 11, false, false, false}},
    {"dark grey on light red", 0xC8, 16, {8, 9, false, false, false}},
    {"yellow on blue, 8 colours: bold brown", 0x1E, 8, {3, 4, true, false, false}},
    {"bright background, 8 colours: its dark form", 0xE1, 8, {4, 3, false, false, false}},
    {"monochrome normal", 0x07, 0, {-1, -1, false, false, false}},
    {"monochrome inverse", 0x70, 0, {-1, -1, false, true, false}},
    {"monochrome bright", 0x0F, 0, {-1, -1, true, false, false}},
    {"monochrome blue on grey", 0x71, 0, {-1, -1, false, true, false}},
    {"monochrome yellow on red", 0x4E, 0, {-1, -1, true, false, false}},
    {"monochrome black on black", 0x00, 0, {-1, -1, false, false, true}},
};

TEST(LookOf, AttributesOnEachKindOfTerminal) {
  for (const LookCase& c : kLookCases) {
    SCOPED_TRACE(c.name);
    const CellLook look = LookOf(c.attr, c.colors);
    // The fields are compared one by one so that a failure tells which of them differs.
    EXPECT_EQ(look.fg, c.look.fg);
    EXPECT_EQ(look.bg, c.look.bg);
    EXPECT_EQ(look.bold, c.look.bold);
    EXPECT_EQ(look.reverse, c.look.reverse);
    EXPECT_EQ(look.hidden, c.look.hidden);
  }
}

}  // namespace
