// tests/viewer/message_box_test.cpp - the message box and the wait for a key that dismisses it.
#include "viewer/message_box.hpp"

#include <gtest/gtest.h>

#include <string>

#include "kit/console.hpp"
#include "kit/kit.hpp"
#include "kit/screen.hpp"
#include "platform/headless/headless.hpp"

namespace {

using platform::KeyCode;
namespace key = platform::key;

// A test that inspects the open box gives it no key that closes it, so the run is cut off with the
// box on screen. A test of what remains afterwards supplies such a key and expects the run to
// return 0.
class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }

  // Something on rows 17 to 21 that the box must put back.
  static void PaintBackground() {
    // Each row gets its own letter, from A on row 17 to E on row 21. A row put back in the wrong
    // place, or not at all, therefore shows.
    for (int row = 17; row <= 21; ++row) {
      platform::WriteAt(1, row, 2, 1, std::string(80, static_cast<char>('A' + row - 17)).c_str());
    }
  }

  static void ExpectBackgroundBack() {
    for (int row = 17; row <= 21; ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(headless::Row(row), std::string(80, static_cast<char>('A' + row - 17)));
      EXPECT_EQ(headless::Fg(1, row), 2);
      EXPECT_EQ(headless::Bg(80, row), 1);
    }
  }
};

TEST_F(MessageBoxTest, BoxLayoutWhileWaiting) {
  // The text has 17 characters, so it starts in column 1 + (80 - 17) / 2 = 32. The odd blank goes
  // to the right: 30 blanks before the text and 31 after it, between the frame's sides.
  PaintBackground();
  // No key in the script: the run stops while the box waits, so the box can be inspected.
  int code = headless::RunProgram([] { viewer::MessageBox("Printer not ready"); });
  EXPECT_EQ(code, headless::kScriptExhausted);
  EXPECT_EQ(headless::Char(1, 18), 201);   // top left corner, double line
  EXPECT_EQ(headless::Char(80, 18), 187);  // top right corner
  EXPECT_EQ(headless::Char(1, 20), 200);
  EXPECT_EQ(headless::Char(80, 20), 188);
  EXPECT_EQ(headless::Char(40, 18), 205);
  EXPECT_EQ(headless::Char(1, 19), 186);
  EXPECT_EQ(headless::Char(80, 19), 186);
  EXPECT_EQ(headless::RowText(19, 2, 30), std::string(30, ' '));
  EXPECT_EQ(headless::RowText(19, 32, 17), "Printer not ready");
  EXPECT_EQ(headless::RowText(19, 49, 31), std::string(31, ' '));
  // The two side cells of the frame are included, as the frame has the same colours as the text.
  for (int column = 1; column <= 80; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(headless::Fg(column, 19), 14);
    EXPECT_EQ(headless::Bg(column, 19), 4);
  }
  // The rows around the box are untouched.
  EXPECT_EQ(headless::Row(17), std::string(80, 'A'));
  EXPECT_EQ(headless::Row(21), std::string(80, 'E'));
}

TEST_F(MessageBoxTest, EmptyTextLeavesTheMiddleRowBlank) {
  // Nothing in the script: the run stops while the box waits for its key.
  EXPECT_EQ(headless::RunProgram([] { viewer::MessageBox(""); }), headless::kScriptExhausted);
  EXPECT_EQ(headless::RowText(19, 2, 78), std::string(78, ' '));
  EXPECT_EQ(headless::Bg(40, 19), 4);
}

TEST_F(MessageBoxTest, LongTextsStartAtColumnOneAndShowEightyCharacters) {
  struct Case {
    const char* name;
    int length;
    std::string row;  // row 19 as it should read
  };
  const std::string eighty(80, 'x');
  // Centring puts 78 characters in column 2, just inside the frame. With 79 the division rounds
  // down to column 1, so the left side is overwritten and the right one survives. For 100 the same
  // sum would give column -9, so the start has to be held at 1 and the text cut after 80.
  const Case cases[] = {
      {"78 fits inside the frame", 78, "\xBA" + std::string(78, 'x') + "\xBA"},
      {"79 covers the left side", 79, std::string(79, 'x') + "\xBA"},
      {"80 covers both sides", 80, eighty},
      {"100 shows its first 80", 100, eighty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, not per case, so each case clears the previous box itself.
    headless::Reset();
    const std::string text(c.length, 'x');
    EXPECT_EQ(headless::RunProgram([&] { viewer::MessageBox(text.c_str()); }),
              headless::kScriptExhausted);
    EXPECT_EQ(headless::Row(19), c.row);
  }
}

TEST_F(MessageBoxTest, MouseMovementsLeaveItOpen) {
  PaintBackground();
  headless::PushKeys({key::kMouseUp, key::kMouseDown, key::kMouseLeft, key::kMouseRight});
  int code = headless::RunProgram([] { viewer::MessageBox("Printer not ready"); });
  EXPECT_EQ(code, headless::kScriptExhausted);  // still waiting after the four movements
  // The movements were read and dropped, not left in the queue for whoever reads next.
  EXPECT_EQ(headless::PendingEvents(), 0);
  EXPECT_EQ(headless::RowText(19, 32, 17), "Printer not ready");
}

TEST_F(MessageBoxTest, AKeyOrEitherButtonClosesIt) {
  struct Case {
    const char* name;
    KeyCode code;
  };
  const Case cases[] = {
      {"left button", key::kLeftButton},
      {"right button", key::kRightButton},
      {"letter", 'q'},
      {"Enter", key::kEnter},
      {"Esc", key::kEsc},
      {"F1", key::kF1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    PaintBackground();
    // The mouse movement is ignored, the second event closes the box and z has to stay queued. One
    // event left therefore shows that the box took exactly two.
    headless::PushKeys({key::kMouseDown, c.code, 'z'});
    int code = headless::RunProgram([] { viewer::MessageBox("Printer not ready"); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(headless::PendingEvents(), 1);  // only the key after the one that closed it
    ExpectBackgroundBack();
  }
}

TEST_F(MessageBoxTest, LeavesTheCursorHiddenWhereItWas) {
  // The cursor starts visible on the row where the box writes its text. Writing must not move it,
  // and the box leaves it hidden instead of turning it on again.
  platform::PlaceCursor(5, 19);
  platform::CursorOn();
  headless::PushKey(key::kEnter);
  EXPECT_EQ(headless::RunProgram([] { viewer::MessageBox("Insufficient Memory to Execute"); }), 0);
  const platform::CursorState& cursor = platform::Cursor();
  EXPECT_EQ(cursor.shape, platform::CursorShape::kHidden);
  EXPECT_EQ(cursor.column, 5);
  EXPECT_EQ(cursor.row, 19);
}

TEST_F(MessageBoxTest, DoesNotChangeTheConsoleColours) {
  // Colours 3 on 5 differ from the box's 14 on 4, so a box that set the console's colours to draw
  // itself and left them so would be noticed.
  platform::SetTextColors(3, 5);
  headless::PushKey(key::kEnter);
  EXPECT_EQ(headless::RunProgram([] { viewer::MessageBox("Printer not ready"); }), 0);
  EXPECT_EQ(platform::CurrentTextColors().fg, 3);
  EXPECT_EQ(platform::CurrentTextColors().bg, 5);
}

}  // namespace
