// tests/kit/kit_test.cpp - the window kit's cells: frames, writes, windows and the cursor.
#include "kit/kit.hpp"

#include <gtest/gtest.h>

#include <string>

#include "kit/screen.hpp"
#include "platform/headless/headless.hpp"

namespace {

using headless::Attr;
using headless::Char;
using headless::RowText;

// Draws with the window kit on the headless screen and reads the cells back as character and
// attribute. Each test starts from a reset screen, and the table-driven ones reset again for each
// case so that earlier drawing cannot satisfy a later check. The window tests put known cells
// underneath first, because what matters is that closing gives back both the cells and the cursor.
// The last test drives the window stack over its limit inside RunProgram, which catches the
// program's end.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
};

struct FrameCase {
  int style;
  uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

// Styles 0 to 4 select a set of line characters, while the row for 176 shows a style used as the
// character itself for all corners and sides.
constexpr FrameCase kFrameCases[] = {
    {0, ' ', ' ', ' ', ' ', ' ', ' '}, {1, 218, 191, 192, 217, 196, 179},
    {2, 201, 187, 200, 188, 205, 186}, {3, 214, 183, 211, 189, 196, 186},
    {4, 213, 184, 212, 190, 205, 179}, {176, 176, 176, 176, 176, 176, 176},
};

TEST_F(KitTest, FrameStylesDrawTheirCornersAndLines) {
  for (const FrameCase& c : kFrameCases) {
    SCOPED_TRACE(c.style);
    headless::Reset();
    platform::DrawFrame(10, 5, 20, 9, 14, 1, c.style);
    EXPECT_EQ(Char(10, 5), c.top_left);
    EXPECT_EQ(Char(20, 5), c.top_right);
    EXPECT_EQ(Char(10, 9), c.bottom_left);
    EXPECT_EQ(Char(20, 9), c.bottom_right);
    EXPECT_EQ(Char(15, 5), c.horizontal);
    EXPECT_EQ(Char(15, 9), c.horizontal);
    EXPECT_EQ(Char(10, 7), c.vertical);
    EXPECT_EQ(Char(20, 7), c.vertical);
    EXPECT_EQ(Attr(10, 5), 0x1E);
    // The inside is not the frame's business.
    EXPECT_EQ(Attr(15, 7), 0x07);
    // A bar of the same style must use the same vertical character as the frame's sides.
    platform::DrawVerticalBar(30, 3, 4, 15, 0, c.style);
    EXPECT_EQ(Char(30, 3), c.vertical);
    EXPECT_EQ(Char(30, 4), c.vertical);
    EXPECT_EQ(Attr(30, 4), 0x0F);
  }
}

TEST_F(KitTest, OneRowBlankWindowIsAPlainBand) {
  // The text is 44 characters long and the window covers 40, so the last four show that the band
  // stops at its edge.
  platform::WriteAt(1, 25, 7, 0, "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH");
  platform::OpenWindow(1, 25, 40, 25, 0, 7, platform::kFrameBlank);
  EXPECT_EQ(RowText(25, 1, 40), std::string(40, ' '));
  for (int column = 1; column <= 40; ++column)
    EXPECT_EQ(Attr(column, 25), 0x70) << column;
  EXPECT_EQ(RowText(25, 41, 4), "EFGH");
  platform::CloseWindow();
  EXPECT_EQ(RowText(25, 1, 44), "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH");
  EXPECT_EQ(Attr(1, 25), 0x07);
}

TEST_F(KitTest, WindowsStackAndRestoreCellsAndCursor) {
  platform::FillArea(1, 1, 80, 25, 7, 1, 176);
  platform::PlaceCursor(5, 6);
  platform::CursorOn();
  // This saves the cells below together with the cursor at column 5, row 6, underlined; the second
  // window later saves column 30 and the hidden shape.
  platform::OpenWindow(20, 10, 60, 14, 14, 1, platform::kFrameDouble);
  EXPECT_EQ(Char(20, 10), 201);
  EXPECT_EQ(Char(40, 12), ' ');
  EXPECT_EQ(Attr(40, 12), 0x1E);
  platform::PlaceCursor(30, 12);
  platform::CursorOff();
  platform::OpenWindow(1, 18, 80, 20, 14, 4, platform::kFrameDouble);
  EXPECT_EQ(platform::OpenWindowCount(), 2);
  platform::CloseWindow();
  // Windows close in reverse order, so the first one and its own cursor must be back before it is
  // closed in turn.
  EXPECT_EQ(Char(20, 10), 201);
  EXPECT_EQ(platform::Cursor().column, 30);
  EXPECT_EQ(platform::Cursor().shape, platform::CursorShape::kHidden);
  platform::CloseWindow();
  EXPECT_EQ(platform::OpenWindowCount(), 0);
  for (int row = 10; row <= 20; ++row)
    for (int column = 1; column <= 80; ++column) {
      // Asserting stops at the first wrong cell; otherwise one failed restore could report up to
      // 880 of them.
      ASSERT_EQ(Char(column, row), 176) << column << "," << row;
      ASSERT_EQ(Attr(column, row), 0x17);
    }
  EXPECT_EQ(platform::Cursor().column, 5);
  EXPECT_EQ(platform::Cursor().row, 6);
  EXPECT_EQ(platform::Cursor().shape, platform::CursorShape::kUnderline);
}

TEST_F(KitTest, WriteAtClipsAtTheEdgeWithoutWrappingOrMovingTheCursor) {
  platform::PlaceCursor(3, 3);
  // From column 75 six characters fit up to column 80; the other four must not turn up at the
  // start of row 5.
  platform::WriteAt(75, 4, 15, 4, "0123456789");
  EXPECT_EQ(RowText(4, 75, 6), "012345");
  EXPECT_EQ(Char(1, 5), ' ');
  EXPECT_EQ(Attr(80, 4), 0x4F);
  EXPECT_EQ(platform::Cursor().column, 3);
  // At most 80 characters, from the first column.
  std::string long_text(100, 'x');
  // The y is character 81, the first one that has to be dropped.
  long_text[80] = 'y';
  platform::WriteAttr(1, 6, 0x1F, platform::TextView(long_text.c_str()));
  EXPECT_EQ(RowText(6, 1, 80), std::string(80, 'x'));
  // Rows off the screen are dropped.
  platform::WriteAt(1, 26, 7, 0, "lost");
  platform::WriteAt(1, 0, 7, 0, "lost");
}

struct CenterCase {
  int left, right;
  const char* text;
  int start;
};

// The start is the left column plus half of what the text leaves free, rounded down: columns 20 to
// 60 are 41 wide, a text of 26 leaves 15, and 20 + 7 = 27. Text wider than the span starts at the
// left column instead of before it.
constexpr CenterCase kCenterCases[] = {
    {20, 60, "Performing Virus check on ", 27},
    {20, 60, "Passed.. program clear.", 29},
    {1, 80, "Printer not ready", 32},
    {1, 25, "Printing.. ", 8},
    {1, 80, " \x18\x19 to scroll.  Enter to Choose.  Esc to Quit. ", 17},
    {10, 14, "abcde", 10},    // as wide as the span
    {10, 14, "abcdefg", 10},  // wider
};

TEST_F(KitTest, WriteCenteredStartsAtTheHalvedRemainder) {
  for (const CenterCase& c : kCenterCases) {
    SCOPED_TRACE(c.text);
    headless::Reset();
    platform::WriteCentered(c.left, c.right, 12, 14, 1, c.text);
    int length = platform::TextView(c.text).length;
    EXPECT_EQ(RowText(12, c.start, length), c.text);
    // The blank in front proves that the text does not start earlier; at column 1 there is no cell
    // to look at.
    if (c.start > 1) {
      EXPECT_EQ(Char(c.start - 1, 12), ' ');
    }
  }
}

TEST_F(KitTest, FillAndClearAreas) {
  platform::FillFrame(1, 1, 80, 3, 15, 0, platform::kFrameDouble);
  EXPECT_EQ(Char(1, 1), 201);
  EXPECT_EQ(Char(80, 3), 188);
  EXPECT_EQ(Char(2, 2), ' ');
  EXPECT_EQ(Attr(2, 2), 0x0F);
  // Columns 5 and 6 of rows 10 and 11 are cleared in 3 * 16 + 2 = 0x32, and column 7 keeps the
  // attribute of the reset screen.
  platform::ClearArea(5, 10, 6, 11, 2, 3);
  EXPECT_EQ(Attr(6, 11), 0x32);
  EXPECT_EQ(Attr(7, 11), 0x07);
}

TEST_F(KitTest, PackAttrIsBackgroundTimesSixteenPlusForeground) {
  EXPECT_EQ(platform::PackAttr(14, 4), 0x4E);
  EXPECT_EQ(platform::PackAttr(7, 1), 0x17);
  EXPECT_EQ(platform::PackAttr(15, 0), 0x0F);
}

TEST_F(KitTest, GetKeySkipsCharactersMeantForLineInputAndMouseEventsWithoutAMouse) {
  headless::TypeLine("\x82");  // an e-acute typed, then Enter
  EXPECT_EQ(platform::GetKey(), platform::key::kEnter);
  headless::SetMousePresent(false);
  // Both mouse events stand ahead of the q, so GetKey has to drop them to reach it.
  headless::PushKeys({platform::key::kMouseDown, platform::key::kLeftButton, 'q'});
  EXPECT_EQ(platform::GetKey(), 'q');
}

TEST_F(KitTest, TooManyWindowsEndTheProgram) {
  int code = headless::RunProgram([] {
    // The loop runs once more than there is room for, so it is the last OpenWindow that ends the
    // program.
    for (int i = 0; i <= platform::kMaxWindows; ++i)
      platform::OpenWindow(1, 1, 2, 2, 7, 0, 0);
  });
  EXPECT_EQ(code, 8);
  // The program names itself after its file; the headless one is /nonexistent/selfdoc-test.
  EXPECT_EQ(headless::ErrorOutput(), "selfdoc-test: window kit: too many windows open\n");
  // The refused window is not counted, and the others outlive RunProgram, so the test closes them
  // itself.
  EXPECT_EQ(platform::OpenWindowCount(), platform::kMaxWindows);
  while (platform::OpenWindowCount() > 0)
    platform::CloseWindow();
}

}  // namespace
