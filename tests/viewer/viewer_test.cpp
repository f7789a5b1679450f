// tests/viewer/viewer_test.cpp - the viewer's page, status line, scroll keys and redraw rules.
#include "viewer/viewer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "tests/support/case_name.hpp"
#include "tests/viewer/section_fixture.hpp"

namespace {

using platform::KeyCode;
using viewer_test::kStatusMore;
using viewer_test::kStatusPlain;
using viewer_test::kStatusPrinting;
using viewer_test::NumberedLines;
using viewer_test::StatusRow;
namespace key = platform::key;

class ViewerTest : public viewer_test::SectionTest {};

struct ScrollCase {
  const char* name;
  int line_count;
  std::vector<KeyCode> keys;
  int top;  // the line on row 1 at the end
};

const std::vector<KeyCode> kEveryScrollKey = {key::kDown, key::kPgDn, key::kEnd,  key::kMouseDown,
                                              key::kUp,   key::kPgUp, key::kHome, key::kMouseUp};

const ScrollCase kScrollCases[] = {
    {"empty section, every scroll key", 0, kEveryScrollKey, 1},
    {"10 lines, every scroll key", 10, kEveryScrollKey, 1},
    {"10 lines, Down and PgDn", 10, {key::kDown, key::kPgDn}, 1},
    {"24 lines cannot scroll", 24, {key::kDown, key::kPgDn, key::kEnd}, 1},
    {"25 lines, End", 25, {key::kEnd}, 2},
    {"100 lines, first page", 100, {}, 1},
    {"100 lines, End", 100, {key::kEnd}, 77},
    {"100 lines, End then PgUp", 100, {key::kEnd, key::kPgUp}, 53},
    {"100 lines, PgUp from line 10",
     100,
     {key::kPgDn, key::kHome, key::kEnd, key::kHome, key::kDown, key::kDown, key::kDown, key::kDown,
      key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kPgUp},
     1},
    {"100 lines, End then Home", 100, {key::kEnd, key::kHome}, 1},
    {"100 lines, Up at the top", 100, {key::kUp, key::kMouseUp}, 1},
    {"100 lines, PgDn twice", 100, {key::kPgDn, key::kPgDn}, 49},
    {"100 lines, PgDn at the bottom", 100, {key::kPgDn, key::kPgDn, key::kPgDn, key::kPgDn}, 77},
    {"100 lines, mouse down three times and up once",
     100,
     {key::kMouseDown, key::kMouseDown, key::kMouseDown, key::kMouseUp},
     3},
    {"100 lines, End then Up", 100, {key::kEnd, key::kUp}, 76},
    {"sideways mouse and left button do nothing",
     100,
     {key::kMouseLeft, key::kMouseRight, key::kLeftButton, key::kLeft, key::kRight},
     1},
};

class ScrollKeysTest : public ViewerTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollKeysTest, ScrollKeysShowThePageAndCounter) {
  const ScrollCase& c = GetParam();
  const std::vector<std::string> lines = NumberedLines(c.line_count);
  headless::PushKeys(c.keys);
  headless::PushKey('q');
  ASSERT_EQ(View(lines), 0);
  EXPECT_EQ(headless::PendingEvents(), 0);
  ExpectPage(lines, c.top);
  const std::string counter = std::to_string(c.top) + "/" + std::to_string(c.line_count);
  EXPECT_EQ(headless::Row(25), StatusRow(kStatusPlain, counter));
  ExpectStatusColours();
}

INSTANTIATE_TEST_SUITE_P(Keys, ScrollKeysTest, ::testing::ValuesIn(kScrollCases),
                         test_support::NameFrom<&ScrollCase::name>());

TEST_F(ViewerTest, LinesAreCutOrPaddedToEightyColumns) {
  const std::string long_line = std::string(80, 'a') + "Z";  // 81 characters
  const std::vector<std::string> lines = {long_line, "short", ""};
  headless::PushKey(key::kEsc);
  EXPECT_EQ(View(lines), 0);
  EXPECT_EQ(headless::Row(1), std::string(80, 'a'));
  EXPECT_EQ(headless::Row(2), "short" + std::string(75, ' '));
  EXPECT_EQ(headless::Row(3), std::string(80, ' '));
  EXPECT_EQ(headless::Row(4), std::string(80, ' '));
  for (int column : {6, 80}) {
    EXPECT_EQ(headless::Fg(column, 2), viewer_test::kTextFg);
    EXPECT_EQ(headless::Bg(column, 2), viewer_test::kTextBg);
  }
  EXPECT_EQ(headless::Bg(1, 25), viewer_test::kStatusBg);  // the 81st character went nowhere
}

class QuitKeyTest : public ViewerTest, public ::testing::WithParamInterface<KeyCode> {};

TEST_P(QuitKeyTest, QuitKeysEndTheViewerAndTakeNothingMore) {
  headless::PushKeys({key::kDown, GetParam(), key::kDown});
  ASSERT_EQ(View(NumberedLines(100)), 0);
  EXPECT_EQ(headless::PendingEvents(), 1);
  EXPECT_EQ(headless::Row(1), viewer_test::Padded("Line 2 of the text"));
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitKeyTest,
                         ::testing::Values(KeyCode{'Q'}, KeyCode{'q'}, key::kEsc,
                                           key::kRightButton));

TEST_F(ViewerTest, StartsWithTheCursorHidden) {
  platform::CursorOn();
  headless::PushKey('q');
  EXPECT_EQ(View(NumberedLines(5)), 0);
  EXPECT_EQ(platform::Cursor().shape, platform::CursorShape::kHidden);
}

struct MoreCase {
  const char* name;
  uint8_t print_enabled;
  int presses;
  std::string status;
};
const MoreCase kMoreCases[] = {
    {"printing off, no press", 0, 0, StatusRow(kStatusPlain, "1/30")},
    {"printing off, M", 0, 1, StatusRow(kStatusPlain, "1/30")},
    {"printing off, M twice", 0, 2, StatusRow(kStatusPlain, "1/30")},
    {"printing on, no press", 1, 0, StatusRow(kStatusPrinting, "1/30")},
    {"printing on, M", 1, 1, StatusRow(kStatusMore, "1/30")},
    {"printing on, M twice", 1, 2, StatusRow(kStatusPrinting, "1/30")},
    {"printing on, M three times", 1, 3, StatusRow(kStatusMore, "1/30")},
};

class MoreKeyTest : public ViewerTest, public ::testing::WithParamInterface<MoreCase> {};

TEST_P(MoreKeyTest, MoreSwitchesTheStatusLineOnlyWhenPrintingIsOn) {
  const MoreCase& c = GetParam();
  startup::PrintEnabled = c.print_enabled;
  for (int i = 0; i < c.presses; ++i)
    headless::PushKey(i % 2 == 0 ? 'm' : 'M');
  headless::PushKey('q');
  EXPECT_EQ(View(NumberedLines(30)), 0);
  EXPECT_EQ(headless::Row(25), c.status);
  ExpectStatusColours();
}

INSTANTIATE_TEST_SUITE_P(Cases, MoreKeyTest, ::testing::ValuesIn(kMoreCases),
                         test_support::NameFrom<&MoreCase::name>());

TEST_F(ViewerTest, PrintingKeysDoNothingWhenPrintingIsOff) {
  headless::PushKeys({'p', 'P', key::kAltP, key::kAltD, 'q'});
  EXPECT_EQ(View(NumberedLines(30)), 0);
  EXPECT_TRUE(headless::PrintJobs().empty());
  EXPECT_EQ(platform::OpenWindowCount(), 0);
  ExpectPage(NumberedLines(30), 1);
  EXPECT_EQ(headless::Row(25), StatusRow(kStatusPlain, "1/30"));
}

// What one pass left on the screen when the viewer began to wait for the next key.
struct Pass {
  bool rows_written[26];  // rows 1 to 25: some cell of the row was written in the pass
  std::string first_row;
  std::string status;

  bool TextRowsWritten() const {
    for (int row = 1; row <= 24; ++row)
      if (rows_written[row]) return true;
    return false;
  }
};

class RedrawTest : public viewer_test::SectionTest {
 protected:
  void Record() {
    headless::SetWaitHook([this] {
      Pass p{{}, headless::Row(1), headless::Row(25)};
      for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
          p.rows_written[row] = p.rows_written[row] || platform::Touched(column, row);
      passes_.push_back(p);
      platform::ClearTouched();
    });
  }
  std::vector<Pass> passes_;
};

TEST_F(RedrawTest, TextRowsAreWrittenOnlyWhenThePageMovesOrACommandAsks) {
  struct Step {
    std::vector<KeyCode> keys;  // the key that ends the previous pass, then typed input
    bool text_rows_written;     // in the pass after it
    int top;
  };
  const Step steps[] = {
      {{key::kUp}, false, 1},  // at the top already
      {{key::kMouseUp}, false, 1},
      {{key::kHome}, false, 1},
      {{key::kDown}, true, 2},
      {{'m'}, false, 2},  // printing is off
      {{'x'}, false, 2},  // not a command
      {{key::kLeftButton}, false, 2},
      {{key::kEnd}, true, 77},
      {{key::kPgDn}, false, 77},  // at the bottom already
      {{key::kDown}, false, 77},
      {{'p'}, false, 77},                        // printing is off
      {{'g', 'z', key::kEnter}, true, 77},       // a bad number still redraws
      {{'g', '7', '7', key::kEnter}, true, 77},  // the same top line redraws too
      {{'f', 'z', 'z', key::kEnter}, true, 77},  // nothing found, redrawn all the same
      {{'n'}, true, 77},                         // Find Next redraws
  };
  Record();
  for (const Step& s : steps)
    headless::PushKeys(s.keys);
  headless::PushKey('q');
  EXPECT_EQ(View(NumberedLines(100)), 0);

  // Prompts wait once for every character typed: keep the waits for a viewer key only.
  std::vector<Pass> key_waits;
  size_t next = 0;
  ASSERT_FALSE(passes_.empty());
  key_waits.push_back(passes_[next++]);
  for (const Step& s : steps) {
    next += s.keys.size() - 1;
    ASSERT_LT(next, passes_.size());
    key_waits.push_back(passes_[next++]);
  }
  EXPECT_EQ(next, passes_.size());
  EXPECT_TRUE(key_waits[0].TextRowsWritten());
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const Pass& p = key_waits[i + 1];
    EXPECT_EQ(p.TextRowsWritten(), steps[i].text_rows_written);
    EXPECT_TRUE(p.rows_written[25]);
    EXPECT_EQ(p.first_row,
              viewer_test::Padded("Line " + std::to_string(steps[i].top) + " of the text"));
    EXPECT_EQ(p.status, StatusRow(kStatusPlain, std::to_string(steps[i].top) + "/100"));
  }
}

TEST_F(RedrawTest, ShortSectionsClearTheScreenBeforeEachRedraw) {
  Record();
  headless::PushKeys({key::kDown, 'g', '1', key::kEnter, 'q'});
  EXPECT_EQ(View(NumberedLines(10)), 0);
  // The first pass, the pass after Down, the prompt's two waits, the pass after go to line.
  ASSERT_EQ(passes_.size(), 5u);
  for (int row = 1; row <= 24; ++row) {
    SCOPED_TRACE(row);
    EXPECT_FALSE(passes_[1].rows_written[row]);  // Down is brought back: nothing redrawn
    EXPECT_TRUE(passes_[4].rows_written[row]);   // the blank rows below the text too
  }
  EXPECT_EQ(headless::Row(11), std::string(80, ' '));
  EXPECT_EQ(headless::Bg(1, 11), viewer_test::kTextBg);
}

}  // namespace

namespace {

struct PagerCase {
  const char* name;
  std::vector<KeyCode> keys;
  int top;
};

const PagerCase kPagerCases[] = {
    {"Space pages down", {' '}, 25},
    {"Space twice", {' ', ' '}, 49},
    {"Space stops at the last page", {' ', ' ', ' ', ' ', ' '}, 77},
    {"b pages up", {key::kEnd, 'b'}, 53},
    {"b on the first page", {'b'}, 1},
    {"j three times and k once", {'j', 'j', 'j', 'k'}, 3},
    {"k on the first line", {'k'}, 1},
    {"capitals B, J and K are no pager keys", {'J', 'J', key::kEnd, 'K', 'B'}, 77},
};

TEST_F(ViewerTest, PagerKeysScrollAsTheirKeys) {
  for (const PagerCase& c : kPagerCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::vector<std::string> lines = NumberedLines(100);
    headless::PushKeys(c.keys);
    headless::PushKey('q');
    ASSERT_EQ(View(lines), 0);
    ExpectPage(lines, c.top);
    EXPECT_EQ(headless::Row(25), StatusRow(kStatusPlain, std::to_string(c.top) + "/100"));
    TearDown();
  }
}

// Each screen after the first tells the backend how far the text moved since the page it drew
// last: what a terminal needs to scroll its rows instead of comparing every shift.
TEST_F(ViewerTest, EachScreenHintsHowFarTheTextMoved) {
  const std::vector<std::string> lines = NumberedLines(100);
  // At each wait for a key, the hint the screen just shown had: "none" for the first page.
  std::vector<std::string> hints;
  headless::SetWaitHook([&] {
    int rows = 0;
    hints.push_back(headless::PresentHint(&rows) ? std::to_string(rows) : "none");
  });
  namespace key = platform::key;
  // Down, Up, PgDn, PgUp, End (top 77), Home, a key that moves nothing, Up at the top.
  headless::PushKeys(
      {key::kDown, key::kUp, key::kPgDn, key::kPgUp, key::kEnd, key::kHome, 'x', key::kUp, 'q'});
  ASSERT_EQ(View(lines), 0);
  const std::vector<std::string> expected = {"none", "1", "-1", "24", "-24", "76", "-76", "0", "0"};
  EXPECT_EQ(hints, expected);
}

TEST_F(ViewerTest, SlashFindsAsF) {
  const std::vector<std::string> lines = NumberedLines(100);
  headless::PushKey('/');
  bool prompt_seen = false;
  headless::SetWaitHook([&] {
    if (headless::RowText(25, 1, 7) == "Find : ") prompt_seen = true;
  });
  headless::TypeLine("line 30 ");
  headless::PushKey('q');
  ASSERT_EQ(View(lines), 0);
  EXPECT_TRUE(prompt_seen);
  ExpectPageText(lines, 30);
  // "Line 30 " in yellow on red at column 1 of row 1, the rest of the row in the text colours.
  for (int column = 1; column <= 10; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(headless::Fg(column, 1), column <= 8 ? 14 : viewer_test::kTextFg);
    EXPECT_EQ(headless::Bg(column, 1), column <= 8 ? 4 : viewer_test::kTextBg);
  }
}

}  // namespace

// A terminal of 24 rows: 23 text rows above the status line on row 24, paging by 23.
namespace {

class ScreenOf24RowsTest : public viewer_test::SectionTest {
 protected:
  void SetUp() override {
    SectionTest::SetUp();
    headless::SetScreenRows(24);
  }

  // Rows 1 to 23 show lines first to first + 22 in the text colours, row 24 the status line
  // with the counter, row 25 (not shown on such a terminal) is blank.
  static void ExpectShortPage(const std::vector<std::string>& lines, int first,
                              const std::string& counter) {
    for (int row = 1; row <= 23; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      const int line = first + row - 1;
      const bool in_text = line >= 1 && line <= static_cast<int>(lines.size());
      EXPECT_EQ(headless::Row(row), viewer_test::Padded(in_text ? lines[line - 1] : ""));
      EXPECT_EQ(headless::Bg(80, row), viewer_test::kTextBg);
    }
    EXPECT_EQ(headless::Row(24), StatusRow(kStatusPlain, counter));
    EXPECT_EQ(headless::Fg(1, 24), viewer_test::kStatusFg);
    EXPECT_EQ(headless::Bg(80, 24), viewer_test::kStatusBg);
    EXPECT_EQ(headless::Row(25), std::string(80, ' '));
  }
};

TEST_F(ScreenOf24RowsTest, PagesAreTwentyThreeLines) {
  const ScrollCase cases[] = {
      {"100 lines, first page", 100, {}, 1},
      {"100 lines, PgDn", 100, {key::kPgDn}, 24},
      {"100 lines, PgDn twice", 100, {key::kPgDn, key::kPgDn}, 47},
      {"100 lines, End", 100, {key::kEnd}, 78},
      {"100 lines, End then PgUp", 100, {key::kEnd, key::kPgUp}, 55},
      {"100 lines, PgDn at the bottom", 100, {key::kEnd, key::kPgDn, key::kDown}, 78},
      {"23 lines cannot scroll", 23, {key::kDown, key::kPgDn, key::kEnd}, 1},
      {"24 lines, End", 24, {key::kEnd}, 2},
      {"10 lines, every scroll key", 10, kEveryScrollKey, 1},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::vector<std::string> lines = NumberedLines(c.line_count);
    headless::PushKeys(c.keys);
    headless::PushKey('q');
    ASSERT_EQ(View(lines), 0);
    ExpectShortPage(lines, c.top, std::to_string(c.top) + "/" + std::to_string(c.line_count));
    TearDown();
  }
}

TEST_F(ScreenOf24RowsTest, FindAsksOnRowTwentyFourAndShowsAHitInTheLastPage) {
  const std::vector<std::string> lines = NumberedLines(100);
  bool prompt_seen = false;
  headless::SetWaitHook([&] {
    if (headless::RowText(24, 1, 7) == "Find : ") prompt_seen = true;
  });
  headless::PushKey('f');
  headless::TypeLine("line 90 ");
  // The wait after the search: the hit's page is the last one, lines 78 to 100.
  bool hit_seen = false;
  headless::PushKey('q');
  headless::SetPresentHook([&] {
    if (headless::RowText(13, 1, 8) == "Line 90 " && headless::Fg(1, 13) == 14 &&
        headless::Bg(1, 13) == 4)
      hit_seen = true;
  });
  ASSERT_EQ(View(lines), 0);
  headless::SetPresentHook(nullptr);
  EXPECT_TRUE(prompt_seen);
  EXPECT_TRUE(hit_seen);
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(headless::Row(row), viewer_test::Padded(lines[77 + row - 1])) << "row " << row;
  EXPECT_EQ(headless::Row(24), StatusRow(kStatusPlain, "78/100"));
}

TEST_F(ScreenOf24RowsTest, AScreenThatChangesItsRowsIsLaidOutAgain) {
  const std::vector<std::string> lines = NumberedLines(100);
  headless::SetScreenRows(25);
  // The terminal shrinks while the viewer waits for the key after PgDn, and grows again later.
  int waits = 0;
  std::string status_at_24;
  headless::SetWaitHook([&] {
    ++waits;
    if (waits == 2) headless::SetScreenRows(24);
    if (waits == 4) status_at_24 = headless::Row(24);
    if (waits == 4) headless::SetScreenRows(25);
  });
  headless::PushKeys({key::kPgDn, key::kScreenChanged, key::kEnd, key::kScreenChanged, 'q'});
  ASSERT_EQ(View(lines), 0);
  EXPECT_EQ(status_at_24, StatusRow(kStatusPlain, "78/100"));
  // Back on 25 rows: the last page is 24 lines again, from 77.
  EXPECT_EQ(headless::Row(1), viewer_test::Padded("Line 77 of the text"));
  EXPECT_EQ(headless::Row(24), viewer_test::Padded("Line 100 of the text"));
  EXPECT_EQ(headless::Row(25), StatusRow(kStatusPlain, "77/100"));
}

TEST_F(ScreenOf24RowsTest, TheChangeOfRowsIsNoCommand) {
  // In the help window it closes the window (any event does); in a message box it does not.
  headless::PushKeys({key::kF1, key::kScreenChanged, key::kScreenChanged, 'q'});
  ASSERT_EQ(View(NumberedLines(100)), 0);
  EXPECT_EQ(headless::PendingEvents(), 0);
  EXPECT_EQ(headless::Row(24), StatusRow(kStatusPlain, "1/100"));
}

}  // namespace
