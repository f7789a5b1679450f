// tests/viewer/find_test.cpp - Find, Find Next and Go to line, through the viewer's keys.
#include "viewer/find.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kit/kit.hpp"
#include "tests/support/case_name.hpp"
#include "tests/viewer/section_fixture.hpp"

namespace {

using platform::KeyCode;
using viewer_test::kStatusPlain;
using viewer_test::NumberedLines;
using viewer_test::Padded;
using viewer_test::StatusRow;
namespace key = platform::key;

// 100 numbered lines with a few words to find.
std::vector<std::string> Text() {
  std::vector<std::string> lines = NumberedLines(100);
  lines[30 - 1] = "The QUICK brown fox";
  lines[31 - 1] = "jumps over";
  lines[50 - 1] = "a Quick one";
  lines[90 - 1] = "    late quick words";
  return lines;
}

// A key to push, or a line typed at a prompt (then Enter).
struct Input {
  KeyCode key = 0;
  // Tells a typed line from a key. An empty line still counts as typed, so "" means Enter alone at
  // a prompt. The constructors are implicit so that a list such as {'f', "quick"} can mix both
  // kinds.
  bool is_line = false;
  std::string line;
  Input(KeyCode k) : key(k) {}                                 // NOLINT: written as a key
  Input(const char* l) : is_line(true), line(l) {}             // NOLINT: written as a typed line
  Input(std::string l) : is_line(true), line(std::move(l)) {}  // NOLINT
};

// Each test queues its whole script first, then runs the viewer over it and inspects the screen
// left behind. The prompts are also called directly with a ViewerState where the state itself
// matters.
class FindTest : public viewer_test::SectionTest {
 protected:
  // Pushes the inputs, then the Q that ends the viewer.
  static void Push(const std::vector<Input>& inputs) {
    for (const Input& in : inputs) {
      if (in.is_line)
        headless::TypeLine(in.line);
      else
        headless::PushKey(in.key);
    }
    // With Q as the last event the viewer ends by itself and View returns 0. A script that runs
    // dry would stop the run with kScriptExhausted instead.
    headless::PushKey('q');
  }

  // The hit's characters stand at column..column+length-1 of row in 14 on 4, its neighbours in
  // the text colours.
  static void ExpectHighlight(int row, int column, const std::string& text) {
    // RowText takes the row first, while Fg and Bg take the column first. For "QUICK" at column 5
    // the loop checks columns 5 to 9, and the neighbours are columns 4 and 10. Cells past column
    // 80 do not exist, so the loop and the right neighbour stop there.
    EXPECT_EQ(headless::RowText(row, column, static_cast<int>(text.size())), text);
    for (int c = column; c < column + static_cast<int>(text.size()) && c <= 80; ++c) {
      EXPECT_EQ(headless::Fg(c, row), 14) << "column " << c;
      EXPECT_EQ(headless::Bg(c, row), 4) << "column " << c;
    }
    if (column > 1) {
      EXPECT_EQ(headless::Bg(column - 1, row), viewer_test::kTextBg);
    }
    const int after = column + static_cast<int>(text.size());
    if (after <= 80) {
      EXPECT_EQ(headless::Bg(after, row), viewer_test::kTextBg);
    }
  }

  static void ExpectNoHighlight() {
    // Row 25 is left out because the status row has colours of its own. ASSERT leaves the helper
    // at the first wrong cell, so one stray highlight does not report up to 1920 failures.
    for (int row = 1; row <= 24; ++row)
      for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(headless::Bg(column, row), viewer_test::kTextBg) << column << "," << row;
  }
};

// The typed text also serves as the test's name, so it has to differ from case to case.
struct TypedCase {
  const char* typed;
  int top;
  int hit_row;
  int hit_column;
  std::string shown;
};
const TypedCase kTypedCases[] = {
    {"quick", 30, 1, 5, "QUICK"},
    {"QUICK", 30, 1, 5, "QUICK"},
    {"qUiCk BROWN", 30, 1, 5, "QUICK brown"},
    {"a quick", 50, 1, 1, "a Quick"},
    {"over", 31, 1, 7, "over"},
    {"line 2 of", 2, 1, 1, "Line 2 of"},
};

class FindTypedTest : public FindTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(FindTypedTest, FindIgnoresTheCaseOfLettersAndHighlightsTheLinesOwnCase) {
  const TypedCase& c = GetParam();
  Push({'f', c.typed});
  EXPECT_EQ(View(Text()), 0);
  ExpectPageText(Text(), c.top);
  ExpectHighlight(c.hit_row, c.hit_column, c.shown);
  EXPECT_EQ(headless::Row(25), StatusRow(kStatusPlain, std::to_string(c.top) + "/100"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FindTypedTest, ::testing::ValuesIn(kTypedCases),
                         test_support::NameFrom<&TypedCase::typed>());

struct NothingCase {
  const char* name;
  std::vector<Input> inputs;
  int top;
};
const NothingCase kNothingCases[] = {
    {"a text across a line break", {'f', "fox jumps"}, 1},
    {"a text longer than any line", {'f', std::string(90, 'x')}, 1},
    {"after scrolling", {key::kPgDn, 'f', "no such words"}, 25},
};

class FindNothingTest : public FindTest, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(FindNothingTest, SearchesThatFindNothingLeaveTheViewAsItWas) {
  const NothingCase& c = GetParam();
  Push(c.inputs);
  EXPECT_EQ(View(Text()), 0);
  ExpectPage(Text(), c.top);
  ExpectNoHighlight();
  EXPECT_EQ(headless::Row(25), StatusRow(kStatusPlain, std::to_string(c.top) + "/100"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FindNothingTest, ::testing::ValuesIn(kNothingCases),
                         test_support::NameFrom<&NothingCase::name>());

struct NextCase {
  const char* name;
  std::vector<Input> inputs;
  int top;
  int hit_row;  // 0: nothing highlighted
  int hit_column;
  std::string shown;
};
const NextCase kNextCases[] = {
    {"Find after scrolling starts at line 1", {key::kEnd, 'f', "quick"}, 30, 1, 5, "QUICK"},
    {"Find after go to line starts at line 1", {'g', "60", 'f', "quick"}, 30, 1, 5, "QUICK"},
    {"Find Next after a hit", {'f', "quick", 'n'}, 50, 1, 3, "Quick"},
    {"Find Next twice: a hit in the last page", {'f', "quick", 'n', 'n'}, 77, 14, 10, "quick"},
    {"Find Next after the last hit finds nothing", {'f', "quick", 'n', 'n', 'n'}, 77, 0, 0, ""},
    {"and the press after that finds it again",
     {'f', "quick", 'n', 'n', 'n', 'n'},
     77,
     14,
     10,
     "quick"},
    {"no wrap to the beginning", {'g', "60", 'f', "quick", 'g', "95", 'n'}, 77, 0, 0, ""},
    {"Find Next from the top line shown",
     {'f', "quick", key::kHome, key::kDown, 'n'},
     30,
     1,
     5,
     "QUICK"},
    {"Find Next with no search text opens the prompt", {'n', "one"}, 50, 1, 9, "one"},
    {"Find Next after go to line 0 starts at line 1",
     {'f', "quick", 'g', "0", 'n'},
     30,
     1,
     5,
     "QUICK"},
    {"Find Next after go to line -5 starts at line 1",
     {'f', "quick", 'g', "-5", 'n'},
     30,
     1,
     5,
     "QUICK"},
    {"Find Next after go to line 40000", {'f', "quick", 'g', "40000", 'n'}, 30, 1, 5, "QUICK"},
    {"Find Next after go to line 32767", {'f', "quick", 'g', "32767", 'n'}, 77, 0, 0, ""},
    {"a new Find replaces the text", {'f', "quick", 'f', "over", 'n'}, 31, 0, 0, ""},
};

class FindNextTest : public FindTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(FindNextTest, FindStartsAtLineOneAndNextAfterTheHit) {
  const NextCase& c = GetParam();
  Push(c.inputs);
  EXPECT_EQ(View(Text()), 0);
  ExpectPageText(Text(), c.top);
  // A miss has no column or text to compare, so the whole page is checked for stray colour,
  // including the highlight of an earlier hit.
  if (c.hit_row == 0)
    ExpectNoHighlight();
  else
    ExpectHighlight(c.hit_row, c.hit_column, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindNextTest, ::testing::ValuesIn(kNextCases),
                         test_support::NameFrom<&NextCase::name>());

struct EmptySearchCase {
  const char* name;
  std::vector<Input> inputs;
  int top;
};
const EmptySearchCase kEmptySearchCases[] = {
    {"Find with an empty line", {key::kEnd, 'f', ""}, 4},
    {"Find Next with an empty text", {key::kEnd, 'f', "", 'g', "60", 'n', ""}, 4},
};

class EmptySearchTest : public FindTest, public ::testing::WithParamInterface<EmptySearchCase> {};

TEST_P(EmptySearchTest, AnEmptySearchGoesToTheFirstLineWithText) {
  const EmptySearchCase& c = GetParam();
  std::vector<std::string> lines = Text();
  lines[0] = lines[1] = lines[2] = "";
  Push(c.inputs);
  EXPECT_EQ(View(lines), 0);
  ExpectPage(lines, c.top);
  ExpectNoHighlight();
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptySearchTest, ::testing::ValuesIn(kEmptySearchCases),
                         test_support::NameFrom<&EmptySearchCase::name>());

// Find Next with an empty search text asks again rather than searching.
TEST_F(FindTest, FindNextWithAnEmptySearchTextAsksAgain) {
  std::vector<std::string> lines = Text();
  lines[0] = lines[1] = lines[2] = "";
  Push({key::kEnd, 'f', "", 'n', "quick"});
  EXPECT_EQ(View(lines), 0);
  ExpectPageText(lines, 30);
  ExpectHighlight(1, 5, "QUICK");
}

struct FoldingCase {
  const char* typed;
  int hit_row;  // the page is pulled back to lines 7 to 30 in both cases
  std::string shown;
};
const FoldingCase kFoldingCases[] = {
    {"CAF\x82", 14, "caf\x82"},  // line 20, not the capital on line 10
    {"caf\x90", 4, "Caf\x90"},   // line 10
};

class FoldingTest : public FindTest, public ::testing::WithParamInterface<FoldingCase> {};

TEST_P(FoldingTest, OnlyTheLettersAToZAreFolded) {
  const FoldingCase& c = GetParam();
  // 0x82 and 0x90 are the small and the capital e with an acute accent in code page 437.
  std::vector<std::string> lines = NumberedLines(30);
  lines[10 - 1] = "Caf\x90 au lait";
  lines[20 - 1] = "caf\x82 noir";
  Push({'f', c.typed});
  EXPECT_EQ(View(lines), 0);
  ExpectPageText(lines, 7);
  ExpectHighlight(c.hit_row, 1, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, FoldingTest, ::testing::ValuesIn(kFoldingCases),
                         test_support::NameFrom<&FoldingCase::typed>());

TEST_F(FindTest, AHitNearTheRightEdgeIsClippedAtColumnEighty) {
  std::vector<std::string> lines = NumberedLines(30);
  lines[0] = std::string(78, '.') + "END";  // 81 characters: the hit runs to column 81
  Push({'f', "end"});
  EXPECT_EQ(View(lines), 0);
  // The hit covers columns 79 to 81, so only E and N can be seen and coloured. Column 78 holds the
  // last dot and keeps the text colour.
  EXPECT_EQ(headless::RowText(1, 79, 2), "EN");
  EXPECT_EQ(headless::Bg(79, 1), 4);
  EXPECT_EQ(headless::Bg(80, 1), 4);
  EXPECT_EQ(headless::Bg(78, 1), viewer_test::kTextBg);
  EXPECT_EQ(headless::Row(2), Padded("Line 2 of the text"));  // nothing spilt onto row 2
  EXPECT_EQ(headless::Bg(1, 2), viewer_test::kTextBg);
}

TEST_F(FindTest, AHitStartingInColumnEightyOneShowsNoHighlight) {
  std::vector<std::string> lines = NumberedLines(30);
  // The only Z is in column 81. The search does find it, but no cell on the screen belongs to the
  // hit, so the page must look like one without a hit.
  lines[0] = std::string(80, '.') + "Z";
  Push({'f', "z"});
  EXPECT_EQ(View(lines), 0);
  ExpectPage(lines, 1);
  ExpectNoHighlight();
}

// Both prompt texts are seven characters long, blank included, so the same offsets serve both
// cases. The field right is the last column of the prompt's window.
struct PromptRowCase {
  void (*prompt)(viewer::ViewerState&);
  const char* text;
  int right;
};
const PromptRowCase kPromptRowCases[] = {{viewer::PromptFind, "Find : ", 40},
                                         {viewer::PromptGotoLine, "Line # ", 12}};

class PromptRowTest : public FindTest, public ::testing::WithParamInterface<PromptRowCase> {};

TEST_P(PromptRowTest, ThePromptUsesTheLeftOfTheStatusRow) {
  const PromptRowCase& c = GetParam();
  // Stars in 2 on 5 mark the cells that the prompt must leave alone, as neither the characters nor
  // the background match the prompt's own.
  platform::WriteAt(1, 25, 2, 5, std::string(80, '*').c_str());
  headless::PushKeys({'a', 'b'});  // the run stops while the prompt waits for more
  viewer::ViewerState state;
  EXPECT_EQ(headless::RunProgram([&] { c.prompt(state); }), headless::kScriptExhausted);
  const std::string row = headless::Row(25);
  // Seven characters of prompt and the typed "ab" make nine, which is why the cursor is expected
  // in column 10. Letters are echoed even by go to line, since the number is judged only after
  // Enter.
  EXPECT_EQ(row.substr(0, 9), std::string(c.text) + "ab");
  EXPECT_EQ(row.substr(9, c.right - 9), std::string(c.right - 9, ' '));
  EXPECT_EQ(row.substr(c.right), std::string(80 - c.right, '*'));
  for (int column = 1; column <= c.right; ++column) {
    EXPECT_EQ(headless::Fg(column, 25), viewer_test::kStatusFg) << column;
    EXPECT_EQ(headless::Bg(column, 25), viewer_test::kStatusBg) << column;
  }
  EXPECT_EQ(headless::Bg(c.right + 1, 25), 5);
  EXPECT_EQ(platform::Cursor().column, 10);
  EXPECT_EQ(platform::Cursor().row, 25);
  // The prompts leave the console's colours at the status colours.
  EXPECT_EQ(platform::CurrentTextColors().fg, viewer_test::kStatusFg);
  EXPECT_EQ(platform::CurrentTextColors().bg, viewer_test::kStatusBg);
  // The run was cut off inside the prompt, before it could close its own window, so the test
  // closes it.
  platform::CloseWindow();
}

INSTANTIATE_TEST_SUITE_P(Cases, PromptRowTest, ::testing::ValuesIn(kPromptRowCases),
                         test_support::NameFrom<&PromptRowCase::text>());

TEST_F(FindTest, ThePromptsWindowIsGoneWhenTheyReturn) {
  platform::WriteAt(1, 25, 2, 5, std::string(80, '*').c_str());
  headless::TypeLine("12");
  viewer::ViewerState state;
  EXPECT_EQ(headless::RunProgram([&] { viewer::PromptGotoLine(state); }), 0);
  EXPECT_EQ(platform::OpenWindowCount(), 0);
  // The first seven columns held the prompt text, so stars there show that the cells under the
  // window were put back.
  EXPECT_EQ(headless::RowText(25, 1, 7), "*******");
  EXPECT_EQ(headless::Bg(1, 25), 5);
  EXPECT_EQ(state.TopLine, 12);
  EXPECT_TRUE(state.Jumped);
}

struct GotoCase {
  const char* typed;
  int16_t top_line;  // TopLine as PromptGotoLine leaves it, from 5
  int shown;         // the line on row 1 after the viewer's next pass
};
// A number must fit 32 bits and is then cut to 16: 40000 - 65536 = -25536 and 65548 - 65536 = 12,
// while 2147483648 is refused. A leading blank, a plus sign and $ for hexadecimal are accepted,
// but a trailing blank or letter refuses the entry and keeps 5. The prompt stores 0, -5 and 99
// unchanged, and the viewer's next pass brings them to 1, 1 and 77.
const GotoCase kGotoCases[] = {
    {"12", 12, 12}, {" 12", 12, 12}, {"12 ", 5, 5},        {"$1F", 31, 31},      {"+12", 12, 12},
    {"0", 0, 1},    {"-5", -5, 1},   {"40000", -25536, 1}, {"65548", 12, 12},    {"x", 5, 5},
    {"", 5, 5},     {"1x", 5, 5},    {"99", 99, 77},       {"2147483648", 5, 5},
};

class GotoLineTest : public FindTest, public ::testing::WithParamInterface<GotoCase> {};

TEST_P(GotoLineTest, GoToLineTakesValidNumbersOnly) {
  const GotoCase& c = GetParam();
  headless::TypeLine(c.typed);
  viewer::ViewerState state;
  state.TopLine = 5;
  EXPECT_EQ(headless::RunProgram([&] { viewer::PromptGotoLine(state); }), 0);
  EXPECT_EQ(state.TopLine, c.top_line);
  // Enter counts as a jump even when the number was refused and TopLine stayed at 5. Only Esc
  // leaves Jumped false.
  EXPECT_TRUE(state.Jumped);
}

TEST_P(GotoLineTest, TheViewerShowsTheLineGoneTo) {
  const GotoCase& c = GetParam();
  Push({key::kDown, key::kDown, key::kDown, key::kDown, 'g', c.typed});
  EXPECT_EQ(View(Text()), 0);
  ExpectPage(Text(), c.shown);
  EXPECT_EQ(headless::Row(25), StatusRow(kStatusPlain, std::to_string(c.shown) + "/100"));
}

INSTANTIATE_TEST_SUITE_P(Typed, GotoLineTest, ::testing::ValuesIn(kGotoCases),
                         test_support::NameFrom<&GotoCase::typed>());

TEST_F(FindTest, EscLeavesFindWithTheSearchAsItWas) {
  // "quick" is found on line 30; Esc on a second Find after typing "jumps" searches nothing;
  // N then goes on with "quick" from the line after the top, to line 50.
  Push({'f', "quick", 'f', 'j', 'u', 'm', 'p', 's', key::kEsc});
  std::vector<std::string> rows_after_esc;
  headless::SetWaitHook([&] {
    // One pending event means that only the closing Q is left, so Esc has been handled and the
    // viewer is waiting again. The rows are copied at that moment.
    if (headless::PendingEvents() == 1) rows_after_esc = {headless::Row(1), headless::Row(25)};
  });
  View(Text());
  // If the hook never saw that moment the vector is empty, and ASSERT stops the test before the
  // elements are read.
  ASSERT_EQ(rows_after_esc.size(), 2u);
  EXPECT_EQ(rows_after_esc[0], Padded("The QUICK brown fox"));
  EXPECT_EQ(rows_after_esc[1], StatusRow(kStatusPlain, "30/100"));

  // SetUp is called by hand because one test runs two scripts, and the second needs a fresh start.
  SetUp();
  Push({'f', "quick", 'f', 'j', 'u', 'm', 'p', 's', key::kEsc, 'n'});
  View(Text());
  ExpectPageText(Text(), 50);
  ExpectHighlight(1, 3, "Quick");
}

TEST_F(FindTest, EscLeavesGoToLineWithoutAJump) {
  headless::PushKeys({'1', '2', key::kEsc});
  viewer::ViewerState state;
  state.TopLine = 5;
  EXPECT_EQ(headless::RunProgram([&] { viewer::PromptGotoLine(state); }), 0);
  EXPECT_EQ(state.TopLine, 5);
  EXPECT_FALSE(state.Jumped);
  EXPECT_EQ(platform::OpenWindowCount(), 0);
}

// Go to line's window is 12 columns wide, but the number typed shows whole.
TEST_F(FindTest, TheEchoRunsOnPastThePromptsWindow) {
  platform::WriteAt(1, 25, 2, 5, std::string(80, '*').c_str());
  // The prompt takes seven of the window's twelve columns, which leaves room for five digits. Ten
  // digits run on to column 17, leaving 80 - 17 = 63 stars.
  headless::PushKeys({'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'});
  viewer::ViewerState state;
  EXPECT_EQ(headless::RunProgram([&] { viewer::PromptGotoLine(state); }),
            headless::kScriptExhausted);
  EXPECT_EQ(headless::Row(25), "Line # 1234567890" + std::string(63, '*'));
  for (int column = 8; column <= 17; ++column) {
    EXPECT_EQ(headless::Fg(column, 25), viewer_test::kStatusFg) << column;
    EXPECT_EQ(headless::Bg(column, 25), viewer_test::kStatusBg) << column;
  }
  EXPECT_EQ(headless::Bg(18, 25), 5);
  platform::CloseWindow();

  // In the viewer the status line is whole again after the prompt: 1234567890 keeps its low
  // 16 bits, 722, beyond the text, so the last page shows.
  SetUp();
  Push({'g', "1234567890"});
  View(Text());
  EXPECT_EQ(headless::Row(25), StatusRow(kStatusPlain, "77/100"));
  ExpectStatusColours();
}

// The second status text leaves column 80 alone; an echo that reached it is taken back.
TEST_F(FindTest, ALongSearchTextLeavesNoEchoOnTheStatusRow) {
  startup::PrintEnabled = 1;
  Push({'m', 'f', std::string(90, 'z')});
  View(Text());
  EXPECT_EQ(headless::Row(25), StatusRow(viewer_test::kStatusMore, "1/100"));
  ExpectStatusColours();
}

TEST_F(FindTest, SearchForwardReturnsAtOnceBeyondTheLastLine) {
  viewer::ViewerState state;
  state.SearchText.Assign("line");
  state.SearchLine = 11;
  state.TopLine = 3;
  EXPECT_EQ(headless::RunProgram([&] {
              // The table must be allocated before lines are stored in it, and it is released
              // before the program ends. Lines are numbered from 1.
              decode::AllocateLineTable();
              for (int i = 1; i <= 10; ++i)
                decode::StoreLine(i, "line");
              decode::LineCount = 10;
              viewer::SearchForward(state);
              decode::ReleaseLineTable();
            }),
            0);
  EXPECT_EQ(state.TopLine, 3);
  EXPECT_EQ(state.SearchLine, 11);
  EXPECT_EQ(state.HitColumn, 0);
}

}  // namespace
