// tests/kit/console_test.cpp - the console's colours, clearing, line input and timed waits.
#include "kit/console.hpp"

#include <gtest/gtest.h>

#include <string>

#include "kit/kit.hpp"
#include "kit/screen.hpp"
#include "platform/headless/headless.hpp"

namespace {

// Runs the console functions against the headless platform: a test scripts keys, buttons or
// colours, calls the function and then reads back cells, cursor, clock and counters. Both fixtures
// reset the headless state before each test, so times count from zero and no event is left over.
// Line input is tested for its text, its echo and what it restores on screen. The timed waits run
// inside RunProgram on the virtual clock, where the time at which an event is scripted decides the
// step that sees it.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
};

// Copies by the stored length and keeps bytes above 127 as they are, so code page characters
// compare equal to the escapes in the tests.
std::string S(const platform::String& t) {
  return std::string(reinterpret_cast<const char*>(t.chars), t.length);
}

TEST_F(ConsoleTest, NormalColorsComeFromTheScreenWithoutTheBlinkBit) {
  // 0x9E is 1001 1110 in binary: the low four bits give foreground 14, the next three background
  // 1, and the top bit is the blink bit that must be dropped.
  headless::SetStartAttr(0x9E);  // blinking yellow on blue
  EXPECT_EQ(platform::NormalColors().fg, 14);
  EXPECT_EQ(platform::NormalColors().bg, 1);
  // Other colours are set first so that NormalVideo has something to undo; the cleared cells then
  // show 1 * 16 + 14 = 0x1E.
  platform::SetTextColor(7);
  platform::SetTextBackground(0);
  platform::NormalVideo();
  platform::ClearScreen();
  EXPECT_EQ(headless::Attr(80, 25), 0x1E);
  EXPECT_EQ(platform::Cursor().column, 1);
  EXPECT_EQ(platform::Cursor().row, 1);
}

TEST_F(ConsoleTest, ReadInputLineEchoesInTheTextColoursAndEditsWithBackspace) {
  platform::SetTextBackground(7);
  platform::SetTextColor(0);
  platform::PlaceCursor(8, 25);
  // Backspace takes back the x, and Down is no text and is passed over, so c lands in the cell
  // where x stood.
  headless::PushKeys({'a', 'b', 'x', platform::key::kBackspace, platform::key::kDown, 'c'});
  headless::TypeLine("\x82");
  platform::String line;
  platform::ReadInputLine(&line);
  EXPECT_EQ(S(line), "abc\x82");
  // Reading five cells for four characters shows that nothing is left behind the text.
  EXPECT_EQ(headless::RowText(25, 8, 5), "abc\x82 ");
  EXPECT_EQ(headless::Attr(8, 25), 0x70);
}

TEST_F(ConsoleTest, ReadInputLineTakesAtMost126Characters) {
  platform::PlaceCursor(1, 1);
  // The last four characters are dropped, yet the Enter behind them must still end the input.
  headless::TypeLine(std::string(130, 'z'));
  platform::String line;
  platform::ReadInputLine(&line);
  EXPECT_EQ(line.length, 126);
}

// The print-to-disk prompt is 25 columns wide and the viewer redraws nothing after it: the echo
// runs on past the window while the name is typed, and what it covered beyond the window is
// back once the line is taken.
TEST_F(ConsoleTest, ReadInputLineEchoesToTheRowsEndAndGivesBackWhatItCoveredBeyondTheWindow) {
  platform::WriteAt(1, 20, 7, 1, std::string(80, 'x').c_str());
  // The window ends at column 25 and the cursor stands at 11, so 15 letters fit inside and the
  // other five echo over columns 26 to 30.
  platform::OpenWindow(1, 20, 25, 20, 0, 7, platform::kFrameBlank);
  platform::PlaceCursor(11, 20);
  headless::PushKeys({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j',
                      'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't'});
  std::string while_typing;
  uint8_t echo_attr = 0;
  // The hook runs whenever the program begins to wait for a key. Each run overwrites the last, so
  // the values kept are those from the wait before Enter, with all 20 letters on screen.
  headless::SetWaitHook([&] {
    while_typing = headless::Row(20);
    echo_attr = headless::Attr(30, 20);
  });
  headless::PushKey(platform::key::kEnter);
  platform::String line;
  EXPECT_TRUE(platform::ReadInputLine(&line));
  // The hook refers to locals of this test, so it is taken out before they go out of scope.
  headless::SetWaitHook(nullptr);
  EXPECT_EQ(S(line), "abcdefghijklmnopqrst");
  EXPECT_EQ(while_typing, std::string(10, ' ') + "abcdefghijklmnopqrst" + std::string(50, 'x'));
  EXPECT_EQ(echo_attr, 0x07) << "the echo beyond the window is in the text colours";
  // Only the part beyond the window is put back; the 15 letters inside stay until the window
  // closes.
  EXPECT_EQ(headless::RowText(20, 11, 15), "abcdefghijklmno");
  EXPECT_EQ(headless::RowText(20, 26, 55), std::string(55, 'x'));
  EXPECT_EQ(headless::Attr(26, 20), 0x17);
  platform::CloseWindow();
  EXPECT_EQ(headless::Row(20), std::string(80, 'x'));
}

// Characters typed past column 80 are kept, though not shown; Backspace takes them back first.
TEST_F(ConsoleTest, ReadInputLineKeepsWhatIsTypedBeyondColumn80) {
  // Columns 8 to 80 show 73 characters, so seven of the 80 are typed unseen. Backspace removes the
  // last of those, which leaves 79 in the line and the visible 73 unchanged.
  platform::PlaceCursor(8, 25);
  std::string typed;
  for (int i = 0; i < 80; ++i)
    typed.push_back(static_cast<char>('0' + i % 10));
  for (char c : typed)
    headless::PushKey(static_cast<uint8_t>(c));
  headless::PushKeys({platform::key::kBackspace, platform::key::kEnter});
  platform::String line;
  EXPECT_TRUE(platform::ReadInputLine(&line));
  EXPECT_EQ(S(line), typed.substr(0, 79));
  EXPECT_EQ(headless::RowText(25, 8, 73), typed.substr(0, 73));
}

TEST_F(ConsoleTest, ReadInputLineLeftWithEscChangesNothing) {
  platform::WriteAt(1, 25, 7, 1, std::string(80, 'x').c_str());
  platform::OpenWindow(1, 25, 12, 25, 0, 7, platform::kFrameBlank);
  platform::PlaceCursor(8, 25);
  // Ten digits from column 8 run to column 17, five past the window's edge at 12, so leaving with
  // Esc also has cells to put back.
  headless::PushKeys({'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', platform::key::kEsc});
  platform::String line("before");
  EXPECT_FALSE(platform::ReadInputLine(&line));
  // The caller's string is written only when the line is taken, so an earlier value survives Esc.
  EXPECT_EQ(S(line), "before");
  EXPECT_EQ(headless::RowText(25, 13, 68), std::string(68, 'x'));
  platform::CloseWindow();
  EXPECT_EQ(headless::Row(25), std::string(80, 'x'));
}

TEST_F(ConsoleTest, CtrlUEmptiesTheTypedText) {
  platform::PlaceCursor(8, 25);
  headless::PushKeys({'a', 'b', 'c', platform::key::kCtrlU, 'd', 'e', platform::key::kEnter});
  platform::String line;
  EXPECT_TRUE(platform::ReadInputLine(&line));
  EXPECT_EQ(S(line), "de");
  // Four cells are read because the c of the emptied text must be blanked too, not just
  // overwritten by the shorter new text.
  EXPECT_EQ(headless::RowText(25, 8, 4), "de  ");
  EXPECT_EQ(platform::Cursor().column, 10);
}

TEST_F(ConsoleTest, DelayRunsTheVirtualClock) {
  platform::Delay(100);
  platform::Delay(0);
  // Zero and negative delays return without moving the clock, so only the first call counts.
  platform::Delay(-5);
  EXPECT_EQ(headless::NowMs(), 100u);
}

TEST_F(ConsoleTest, KeyWaitingIgnoresMouseMovements) {
  headless::PushKeys({platform::key::kMouseUp, platform::key::kMouseRight});
  EXPECT_FALSE(platform::KeyWaiting());
  // The key arrives at 50 ms on the virtual clock, so it is not waiting until the Delay below has
  // run.
  headless::PushKey('k', 50);
  EXPECT_FALSE(platform::KeyWaiting());
  platform::Delay(50);
  EXPECT_TRUE(platform::KeyWaiting());
  EXPECT_EQ(platform::GetKey(), 'k');
}

// KeyWaiting promises a key that GetKey returns at once; GetKey leaves such characters to line
// input, so they are not reported as waiting.
TEST_F(ConsoleTest, KeyWaitingIgnoresCharactersOnlyLineInputTakes) {
  headless::PushChar(0x82);
  EXPECT_FALSE(platform::KeyWaiting());
  headless::PushKey('k');
  EXPECT_TRUE(platform::KeyWaiting());
  EXPECT_EQ(platform::GetKey(), 'k');
}

class TimedWaitTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
};

// The wait runs in whole steps of 100 ms and one fewer than asked: 250 gives 2 steps, less one is
// 1, so 100 ms. Anything below 200, negative values included, waits for no step at all.
TEST_F(TimedWaitTest, UndisturbedWaitsLastOneStepLessThanAsked) {
  struct Case {
    int32_t ms;
    uint64_t lasts_ms;
  };
  const Case cases[] = {
      {1000, 900}, {10000, 9900}, {250, 100}, {299, 100}, {200, 100},
      {199, 0},    {100, 0},      {0, 0},     {-5, 0},    {-1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    // The clock and the count of mouse resets must start from zero for each case, since both are
    // compared as absolute values.
    headless::Reset();
    int code = headless::RunProgram([&] { platform::TimedWait(c.ms); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(headless::NowMs(), c.lasts_ms);
    EXPECT_EQ(headless::MouseResets(), 1);  // the reset comes first, even when nothing is waited
  }
}

TEST_F(TimedWaitTest, AKeyEndsTheRunningStepAndIsConsumed) {
  struct Case {
    const char* name;
    uint64_t key_at;
    uint64_t ends_at;
  };
  // Keys are looked at when a step ends, so even one pressed beforehand costs a full step, and one
  // at 350 ends the wait at 400.
  const Case cases[] = {
      {"pressed before the wait", 0, 100},
      {"pressed during the fourth step", 350, 400},
      {"pressed at the end of a step", 500, 500},
      {"pressed after the wait", 2000, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    headless::PushKey('k', c.key_at);
    EXPECT_EQ(headless::RunProgram([] { platform::TimedWait(1000); }), 0);
    EXPECT_EQ(headless::NowMs(), c.ends_at);
    // A key that arrives after the wait has ended must stay queued for whoever reads next.
    EXPECT_EQ(headless::PendingEvents(), c.key_at <= c.ends_at ? 0 : 1);
  }
}

// A character that only line input takes is no key for the wait: reading it as one would
// block until some other key came.
TEST_F(TimedWaitTest, ATypedCharacterBeyondAsciiNeitherEndsNorHoldsTheWait) {
  headless::PushChar(0x82, 0);
  const int code = headless::RunProgram([] { platform::TimedWait(1000); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(headless::NowMs(), 900u);
}

TEST_F(TimedWaitTest, AHeldButtonEndsTheWaitAndResetsTheMouse) {
  headless::SetButtonsAt(platform::kLeftButtonDown, 0);
  EXPECT_EQ(headless::RunProgram([] { platform::TimedWait(10000); }), 0);
  EXPECT_EQ(headless::NowMs(), 100u);
  // One reset is made at the start of the wait and the second when the button ends it.
  EXPECT_EQ(headless::MouseResets(), 2);
}

TEST_F(TimedWaitTest, AButtonPressedLaterEndsItsStep) {
  // 1234 ms falls in the step from 1200 to 1300, which still runs to its end.
  headless::SetButtonsAt(platform::kRightButtonDown, 1234);
  EXPECT_EQ(headless::RunProgram([] { platform::TimedWait(10000); }), 0);
  EXPECT_EQ(headless::NowMs(), 1300u);
}

TEST_F(TimedWaitTest, KeyAndButtonInOneStepAreBothTaken) {
  headless::PushKey('k', 40);
  headless::SetButtonsAt(platform::kLeftButtonDown, 60);
  EXPECT_EQ(headless::RunProgram([] { platform::TimedWait(1000); }), 0);
  EXPECT_EQ(headless::NowMs(), 100u);
  // The second reset shows that the button was handled although the key alone would have ended the
  // wait.
  EXPECT_EQ(headless::MouseResets(), 2);
  EXPECT_EQ(headless::PendingEvents(), 0);
}

TEST_F(TimedWaitTest, ButtonsAreNotReadWithoutAMouse) {
  headless::SetMousePresent(false);
  headless::SetButtonsAt(platform::kLeftButtonDown, 0);
  EXPECT_EQ(headless::RunProgram([] { platform::TimedWait(1000); }), 0);
  EXPECT_EQ(headless::NowMs(), 900u);
}

TEST(SetTextColors, SetsTheConsoleColours) {
  headless::Reset();
  // The foreground comes first and the background second; swapped arguments would fail here.
  platform::SetTextColors(7, 0);
  EXPECT_EQ(platform::CurrentTextColors().fg, 7);
  EXPECT_EQ(platform::CurrentTextColors().bg, 0);
  platform::SetTextColors(14, 1);
  platform::ClearScreen();
  EXPECT_EQ(headless::Fg(40, 12), 14);
  EXPECT_EQ(headless::Bg(40, 12), 1);
}

}  // namespace
