// tests/viewer/help_test.cpp - the help window: its texts, and the event that closes it.
#include "viewer/help.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "tests/support/case_name.hpp"
#include "tests/viewer/section_fixture.hpp"

namespace {

using platform::KeyCode;
using viewer_test::NumberedLines;
using viewer_test::Padded;
namespace key = platform::key;

// Two kinds of script are used here. An empty one cuts the run off while the help window is open,
// so its cells can be read. A longer one goes through the viewer and shows what happened to the
// event that closed the window.
class HelpTest : public viewer_test::SectionTest {};

// The texts are the same whether printing is on or off.
class HelpTextsTest : public HelpTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(HelpTextsTest, ShowsTheNineTextsInAFramedWindow) {
  startup::PrintEnabled = GetParam();
  // The # background in 2 on 5 shows exactly where the window ends. Its frame runs from column 17
  // to 63 and from row 7 to 17, leaving 45 columns and nine rows inside.
  platform::FillArea(1, 1, 80, 25, 2, 5, '#');
  // Nothing in the script: the run stops while the window waits for its key.
  EXPECT_EQ(headless::RunProgram([] { viewer::ShowHelp(); }), headless::kScriptExhausted);
  const char* const texts[] = {
      "Quit              -   Q",
      "Scroll            -   \x18\x19 PgUp PgDn Home End",
      "Goto Line#        -   G",
      "Find              -   F",
      "Find Next         -   N",
      "Print Screen      -   P        [if enabled]",
      "Print All         -   Alt-P    [if enabled]",
      "Print to Disk     -   Alt-D    [if enabled]",
      "More Information  -   M",
  };
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(texts[i]);
    const int row = 8 + i;
    // A blank precedes each text, so its first character stands in column 19. The dash is the 19th
    // character of every text and therefore falls in column 37.
    std::string want = " " + std::string(texts[i]);
    want.resize(45, ' ');
    EXPECT_EQ(headless::RowText(row, 18, 45), want);
    EXPECT_EQ(headless::Char(17, row), 186);
    EXPECT_EQ(headless::Char(63, row), 186);
    EXPECT_EQ(headless::Char(37, row), '-');
    EXPECT_EQ(headless::Char(16, row), '#');
    EXPECT_EQ(headless::Char(64, row), '#');
  }
  EXPECT_EQ(headless::RowText(13, 50, 12), "[if enabled]");
  // The arrows are characters 24 and 25. They are checked by number because such low codes must be
  // shown as glyphs and not act as control characters.
  EXPECT_EQ(headless::Char(41, 9), 24);
  EXPECT_EQ(headless::Char(42, 9), 25);
  EXPECT_EQ(headless::Char(17, 7), 201);
  EXPECT_EQ(headless::Char(63, 7), 187);
  EXPECT_EQ(headless::Char(17, 17), 200);
  EXPECT_EQ(headless::Char(63, 17), 188);
  EXPECT_EQ(headless::Row(6), std::string(80, '#'));
  EXPECT_EQ(headless::Row(18), std::string(80, '#'));
  // The frame shares the status colours, so the loop covers the border cells as well as the texts.
  for (int row = 7; row <= 17; ++row) {
    for (int column = 17; column <= 63; ++column) {
      ASSERT_EQ(headless::Fg(column, row), viewer_test::kStatusFg) << column << "," << row;
      ASSERT_EQ(headless::Bg(column, row), viewer_test::kStatusBg) << column << "," << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PrintEnabled, HelpTextsTest, ::testing::Values(0, 1));

struct CloseCase {
  const char* name;
  std::vector<KeyCode> keys;
  int top;  // the line on row 1 when the viewer quits
};
const CloseCase kCloseCases[] = {
    // Q closes the help window only: Down after it still scrolls.
    {"F1 then Q", {key::kF1, 'q', key::kDown, key::kEsc}, 2},
    {"F1 then Esc", {key::kF1, key::kEsc, key::kDown, 'q'}, 2},
    {"F1 then mouse moved down", {key::kF1, key::kMouseDown, 'q'}, 1},
    {"F1 then mouse moved left", {key::kF1, key::kMouseLeft, key::kDown, 'q'}, 2},
    {"F1 then End", {key::kF1, key::kEnd, 'q'}, 1},
    {"F1 then left button", {key::kF1, key::kLeftButton, key::kDown, 'q'}, 2},
    {"F1 then right button", {key::kF1, key::kRightButton, key::kDown, 'q'}, 2},
    {"? opens it like F1", {'?', 'q', key::kDown, key::kEsc}, 2},
    {"F1 twice", {key::kF1, 'x', key::kF1, 'q', key::kDown, 'q'}, 2},
};

class HelpCloseTest : public HelpTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(HelpCloseTest, AnyEventClosesItAndIsNotPassedOn) {
  const CloseCase& c = GetParam();
  headless::PushKeys(c.keys);
  ASSERT_EQ(View(NumberedLines(100)), 0);
  // If the closing key were passed on, a Q would end the viewer early and leave the later keys
  // unread.
  EXPECT_EQ(headless::PendingEvents(), 0);
  EXPECT_EQ(platform::OpenWindowCount(), 0);
  ExpectPage(NumberedLines(100), c.top);
}

INSTANTIATE_TEST_SUITE_P(Events, HelpCloseTest, ::testing::ValuesIn(kCloseCases),
                         test_support::NameFrom<&CloseCase::name>());

TEST_F(HelpTest, TheViewerDoesNotRedrawAfterIt) {
  int waits = 0;
  bool rows_written_after_help = false;
  // The hook runs at each wait for a key: first the viewer waits for F1, then the help window for
  // x, then the viewer for q. Clearing the touched marks at the second wait leaves only the writes
  // made while closing the window and returning to the viewer.
  headless::SetWaitHook([&] {
    ++waits;
    if (waits == 2) platform::ClearTouched();  // the help window waits for its key
    if (waits == 3) {
      // Only the help window's own rectangle was written back; the rows around it were not.
      for (int column = 1; column <= 80; ++column)
        rows_written_after_help = rows_written_after_help || platform::Touched(column, 1) ||
                                  platform::Touched(column, 24);
    }
  });
  headless::PushKeys({key::kF1, 'x', 'q'});
  EXPECT_EQ(View(NumberedLines(100)), 0);
  // Without a third wait the flag would stay false without having been tested, so the count has to
  // be checked as well.
  EXPECT_EQ(waits, 3);
  EXPECT_FALSE(rows_written_after_help);
  ExpectPage(NumberedLines(100), 1);
  // Row 12 lay under the window, so its text shows that the covered part was restored.
  EXPECT_EQ(headless::Row(12), Padded("Line 12 of the text"));
}

}  // namespace
