// tests/menu/contents_test.cpp - the contents screen over real multi-section documents, built
// byte by byte in a temporary directory and opened as the program's own file.
#include "menu/contents.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/document.hpp"
#include "format/format.hpp"
#include "kit/kit.hpp"
#include "menu/pick_list.hpp"
#include "platform/headless/headless.hpp"
#include "tests/support/document_builder.hpp"

namespace {

using platform::KeyCode;
namespace key = platform::key;

// The "program part" in front of the document; every stored position includes it.
constexpr uint32_t kOffset = 100;

const std::string kHint = " \x18\x19 to scroll.  Enter to Choose.  Esc to Quit. ";

constexpr uint8_t kEndOfLine = format::kEndOfLine;
// Nibble 0 ends a line; nibbles 1 to 14 stand for these characters, anything else is escaped.
constexpr test_support::Symbols kSymbols = {kEndOfLine, ' ', 'e', 't', 'a', 'o', 'i', 'n',
                                            's',        'r', 'h', 'l', 'c', 'd', 'u'};

struct Section {
  std::string title;
  std::vector<std::string> lines;
};

struct DocumentSpec {
  std::string title = "Contents test";
  uint8_t title_fg = 14, title_bg = 4;
  uint8_t backdrop_fg = 7, backdrop_bg = 1;
  uint8_t backdrop_char = 176;
  std::vector<Section> sections;
};

// A multi-section file behind a program part of kOffset bytes; the bytes behind each title are
// '#', which the reader must not show.
std::vector<uint8_t> BuildDocument(const DocumentSpec& spec) {
  test_support::DocumentSpec d;
  d.stub = test_support::PlainStub(kOffset, 0x90);
  d.header.title = spec.title;
  d.header.title_filler = '#';
  d.header.title_fg = spec.title_fg;
  d.header.title_bg = spec.title_bg;
  d.header.backdrop_fg = spec.backdrop_fg;
  d.header.backdrop_bg = spec.backdrop_bg;
  d.header.backdrop_char = spec.backdrop_char;
  d.trailer = test_support::Trailer::kZeros;  // not read here
  for (const Section& s : spec.sections) {
    test_support::SectionSpec section;
    section.record.title = s.title;
    section.record.title_filler = '#';
    section.record.symbols = kSymbols;
    section.record.print_enabled = 0;
    section.record.text_fg = 7;  // text: light grey on blue
    section.record.text_bg = 1;
    section.record.status_fg = 0;  // status: black on light grey
    section.record.status_bg = 7;
    // An odd number of nibbles ends with a space after the last line: not stored.
    section.block = test_support::EncodeLines(s.lines, kSymbols, 1);
    d.sections.push_back(section);
  }
  return test_support::MultiSectionDocument(d);
}

// "Section 1" to "Section n", each with the lines "This is section i." and "The end of i.".
std::vector<Section> NumberedSections(int n, int longest = 0) {
  std::vector<Section> sections;
  for (int i = 1; i <= n; ++i) {
    const std::string number = std::to_string(i);
    sections.push_back(
        {"Section " + number, {"This is section " + number + ".", "The end of " + number + "."}});
  }
  if (longest > 0) sections[0].title.resize(longest, '.');
  return sections;
}

class ContentsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/selfdoc-contents-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/document.exe";
    headless::Reset();
    menu::ResetPickListSettings();
  }
  void TearDown() override {
    std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }

  void Write(const DocumentSpec& spec) {
    const std::vector<uint8_t> bytes = BuildDocument(spec);
    FILE* f = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    headless::SetProgramPath(path_);
  }

  // Opens the document and runs the contents screen over the scripted keys. The result is
  // RunProgram's: 0 when the screen returned, kScriptExhausted when it still waits for a key.
  int Run(const DocumentSpec& spec, const std::vector<KeyCode>& keys, int first_section = 0) {
    Write(spec);
    headless::PushKeys(keys);
    returned_ = false;
    waits_.clear();
    headless::SetWaitHook([this] {
      waits_.push_back({headless::Row(1), headless::Row(2), headless::Attr(1, 1)});
    });
    return headless::RunProgram([&] {
      startup::DocumentOffset = kOffset;
      startup::OpenDocument();
      blocks_before_ = headless::BlocksInUse();
      menu::ContentsScreen(first_section);
      blocks_after_ = headless::BlocksInUse();
      returned_ = true;
      startup::CloseDocument();
    });
  }

  // The screen each time the program began to wait for a key: a run that ends inside a viewer
  // would leave its buffers behind, so tests look at the viewer through these and leave it.
  struct WaitScreen {
    std::string row1, row2;
    uint8_t attr11;
  };
  std::vector<WaitScreen> waits_;

  std::string dir_;
  std::string path_;
  bool returned_ = false;
  uint32_t blocks_before_ = 0;
  uint32_t blocks_after_ = 0;
};

TEST_F(ContentsScreenTest, TitleIsCentredOnRowTwo) {
  struct TitleCase {
    const char* title;
    int first_column, last_column;
  };
  constexpr TitleCase kCases[] = {
      {"Twenty characters...", 31, 50},
      {"Twenty-one characters", 30, 50},
      {"", 0, 0},
  };
  for (const TitleCase& c : kCases) {
    SCOPED_TRACE(c.title);
    headless::Reset();
    menu::ResetPickListSettings();
    DocumentSpec spec;
    spec.title = c.title;
    spec.sections = NumberedSections(2);
    ASSERT_EQ(Run(spec, {key::kEsc}), 0);
    const std::string title = c.title;
    if (!title.empty()) {
      EXPECT_EQ(headless::RowText(2, c.first_column, static_cast<int>(title.size())), title);
    }
    // Columns 2 to 79 in TitleColors (yellow on red), blanks around the title.
    for (int col = 2; col <= 79; ++col) {
      EXPECT_EQ(headless::Attr(col, 2), 0x4E) << col;
      if (title.empty() || col < c.first_column || col > c.last_column) {
        EXPECT_EQ(headless::Char(col, 2), ' ') << col;
      }
    }
    // The double frame in white on black around rows 1 to 3.
    EXPECT_EQ(headless::Char(1, 1), 201);
    EXPECT_EQ(headless::Char(80, 1), 187);
    EXPECT_EQ(headless::Char(1, 3), 200);
    EXPECT_EQ(headless::Char(80, 3), 188);
    EXPECT_EQ(headless::Char(40, 1), 205);
    EXPECT_EQ(headless::Char(40, 3), 205);
    EXPECT_EQ(headless::Char(1, 2), 186);
    EXPECT_EQ(headless::Char(80, 2), 186);
    for (int col = 1; col <= 80; ++col) {
      EXPECT_EQ(headless::Attr(col, 1), 0x0F) << col;
      EXPECT_EQ(headless::Attr(col, 3), 0x0F) << col;
    }
    EXPECT_EQ(headless::Attr(1, 2), 0x0F);
    EXPECT_EQ(headless::Attr(80, 2), 0x0F);
  }
}

// "Section 1" and "Section 2": text width 10, a box of 16 columns at 32 to 47, rows 7 to 10.
TEST_F(ContentsScreenTest, BackdropAndHint) {
  DocumentSpec spec;
  spec.sections = NumberedSections(2);
  ASSERT_EQ(Run(spec, {key::kEsc}), 0);
  ASSERT_TRUE(returned_);
  ASSERT_EQ(kHint.size(), 47u);
  EXPECT_EQ(headless::RowText(25, 17, 47), kHint);
  for (int row = 4; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool box = row >= 7 && row <= 10 && col >= 32 && col <= 47;
      const bool hint_cell = row == 25 && col >= 17 && col <= 63;
      if (box) continue;
      if (hint_cell) {
        EXPECT_EQ(headless::Attr(col, row), 0x4E) << "hint column " << col;
      } else {
        EXPECT_EQ(headless::Char(col, row), 176) << "column " << col << ", row " << row;
        EXPECT_EQ(headless::Attr(col, row), 0x17) << "column " << col << ", row " << row;
      }
    }
  }
  // The box itself: frame, both titles, no arrows.
  EXPECT_EQ(headless::Char(32, 7), 218);
  EXPECT_EQ(headless::Char(47, 10), 217);
  EXPECT_EQ(headless::RowText(8, 33, 14), "\x10  Section 1 \x11");
  EXPECT_EQ(headless::RowText(9, 33, 14), "   Section 2  ");
  EXPECT_EQ(headless::Char(47, 8), 179);
  EXPECT_EQ(headless::Char(47, 9), 179);
  // MenuItems and every section's memory are given back.
  EXPECT_EQ(blocks_after_, blocks_before_);
}

TEST_F(ContentsScreenTest, TwoSectionsWrap) {
  struct WrapCase {
    const char* name;
    std::vector<KeyCode> keys;
    int highlighted_row;
  };
  const std::vector<WrapCase> cases = {
      {"Down on the second goes to the first", {key::kDown, key::kDown}, 8},
      {"Up on the first goes to the second", {key::kUp}, 9},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    menu::ResetPickListSettings();
    DocumentSpec spec;
    spec.sections = NumberedSections(2);
    std::vector<KeyCode> keys = c.keys;
    keys.push_back(key::kEsc);
    ASSERT_EQ(Run(spec, keys), 0);
    EXPECT_EQ(headless::Char(33, 8), c.highlighted_row == 8 ? 16 : ' ');
    EXPECT_EQ(headless::Char(33, 9), c.highlighted_row == 9 ? 16 : ' ');
    EXPECT_EQ(menu::ChosenItem, c.highlighted_row - 7);
  }
}

TEST_F(ContentsScreenTest, LeavingTheMenu) {
  struct LeaveCase {
    const char* name;
    KeyCode key;
  };
  constexpr LeaveCase kCases[] = {{"Esc", key::kEsc}, {"right button", key::kRightButton}};
  for (const LeaveCase& c : kCases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    menu::ResetPickListSettings();
    DocumentSpec spec;
    spec.sections = NumberedSections(3);
    ASSERT_EQ(Run(spec, {key::kDown, c.key}), 0);
    EXPECT_TRUE(returned_);
    EXPECT_EQ(headless::PendingEvents(), 0);
    EXPECT_EQ(menu::EndKey, c.key);
  }
}

// Twelve sections, the first title 40 characters long: the box at columns 16 to 62, its frame on
// rows 7 and 18, titles on rows 8 to 17 from column 20.
TEST_F(ContentsScreenTest, TwelveSections) {
  DocumentSpec spec;
  spec.sections = NumberedSections(12, 40);
  ASSERT_EQ(Run(spec, {}), headless::kScriptExhausted);
  EXPECT_EQ(headless::Char(16, 7), 218);
  EXPECT_EQ(headless::Char(62, 18), 217);
  EXPECT_EQ(headless::RowText(8, 20, 40), spec.sections[0].title);
  EXPECT_EQ(headless::RowText(17, 20, 10), "Section 10");
  EXPECT_EQ(headless::Char(62, 17), 25);
  EXPECT_EQ(headless::Char(62, 8), 179);
  EXPECT_EQ(headless::Char(15, 10), 176);
  EXPECT_EQ(headless::Char(63, 10), 176);
}

TEST_F(ContentsScreenTest, ChoosingASectionShowsIt) {
  struct ChooseCase {
    const char* name;
    KeyCode choose;
  };
  constexpr ChooseCase kCases[] = {{"Enter", key::kEnter}, {"left button", key::kLeftButton}};
  for (const ChooseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    menu::ResetPickListSettings();
    DocumentSpec spec;
    spec.sections = NumberedSections(12, 40);
    ASSERT_EQ(Run(spec, {key::kEnd, c.choose, 'q', key::kEsc}), 0);
    // Waits: the menu before End and before the choice, the viewer before Q, the menu again.
    ASSERT_EQ(waits_.size(), 4u);
    // The viewer over section 12, in its text colours (light grey on blue).
    EXPECT_EQ(waits_[2].row1.substr(0, 20), "This is section 12. ");
    EXPECT_EQ(waits_[2].row2.substr(0, 15), "The end of 12. ");
    EXPECT_EQ(waits_[2].attr11, 0x17);
    EXPECT_EQ(waits_[3].row1[0], '\xC9');  // the menu's title bar again
    EXPECT_EQ(blocks_after_, blocks_before_);
  }
}

// A section asked for on the command line is shown first; the menu then comes up on its title,
// as after choosing it there.
TEST_F(ContentsScreenTest, ASectionAskedForFirstIsShownBeforeTheMenu) {
  struct Case {
    int sections, first, top, row;
  };
  for (const Case& c : {Case{12, 12, 3, 17}, Case{12, 2, 1, 9}, Case{3, 3, 1, 10}}) {
    SCOPED_TRACE(c.first);
    SetUp();
    DocumentSpec spec;
    spec.sections = NumberedSections(c.sections, 40);
    ASSERT_EQ(Run(spec, {'q'}, c.first), headless::kScriptExhausted);
    ASSERT_EQ(waits_.size(), 2u);
    const std::string first_line = "This is section " + std::to_string(c.first) + ".";
    EXPECT_EQ(waits_[0].row1.substr(0, first_line.size()), first_line);
    EXPECT_EQ(waits_[1].row1[0], '\xC9');
    EXPECT_EQ(menu::MenuTop, c.top);
    EXPECT_EQ(menu::CurrentItem, c.first);
    const std::string item = "\x10  Section " + std::to_string(c.first);
    EXPECT_EQ(headless::RowText(c.row, 17, static_cast<int>(item.size())), item);
    EXPECT_EQ(headless::Attr(17, c.row), 0x4F);
    TearDown();
  }
}

TEST_F(ContentsScreenTest, TheMenuComesBackAsItWasLeft) {
  DocumentSpec spec;
  spec.sections = NumberedSections(12, 40);
  ASSERT_EQ(Run(spec, {key::kEnd, key::kEnter, 'q'}), headless::kScriptExhausted);
  // Section 12 highlighted on row 17, TopItem 3 and the up arrow at the top of the frame.
  EXPECT_EQ(menu::TopItem, 3);
  EXPECT_EQ(menu::MenuTop, 3);
  EXPECT_EQ(menu::CurrentItem, 12);
  EXPECT_EQ(headless::RowText(17, 17, 13), "\x10  Section 12");
  EXPECT_EQ(headless::Attr(17, 17), 0x4F);
  EXPECT_EQ(headless::RowText(8, 20, 9), "Section 3");
  EXPECT_EQ(headless::Char(62, 8), 24);
  EXPECT_EQ(headless::Char(62, 17), 179);
  // The whole menu is painted again: title bar and hint.
  EXPECT_EQ(headless::Char(1, 1), 201);
  EXPECT_EQ(headless::RowText(25, 17, 47), kHint);
}

TEST_F(ContentsScreenTest, EverySectionCanBeReadInTurn) {
  DocumentSpec spec;
  spec.sections = NumberedSections(3);
  ASSERT_EQ(Run(spec, {key::kEnter, 'q', key::kDown, key::kEnter, 'q', key::kDown, key::kEnter, 'q',
                       key::kEsc}),
            0);
  // Menu, viewer, menu, menu, viewer, menu, menu, viewer, menu.
  ASSERT_EQ(waits_.size(), 9u);
  EXPECT_EQ(waits_[1].row1.substr(0, 19), "This is section 1. ");
  EXPECT_EQ(waits_[4].row1.substr(0, 19), "This is section 2. ");
  EXPECT_EQ(waits_[7].row1.substr(0, 19), "This is section 3. ");
  EXPECT_EQ(menu::ChosenItem, 3);
}

TEST_F(ContentsScreenTest, SectionMemoryIsGivenBack) {
  DocumentSpec spec;
  spec.sections = NumberedSections(3);
  ASSERT_EQ(Run(spec, {key::kEnter, 'q', key::kDown, key::kEnter, 'q', key::kEsc}), 0);
  ASSERT_TRUE(returned_);
  EXPECT_EQ(blocks_after_, blocks_before_);
}

// "Section 1" to "Section 3": the box at columns 32 to 47, the mark in column 34.
TEST_F(ContentsScreenTest, SpaceMarksOnlyOnTheFirstShowing) {
  DocumentSpec spec;
  spec.sections = NumberedSections(3);
  ASSERT_EQ(Run(spec, {key::kSpace}), headless::kScriptExhausted);
  EXPECT_EQ(headless::Char(34, 8), 251);
  EXPECT_TRUE(menu::PickListSettings.AllowToggle);

  headless::Reset();
  menu::ResetPickListSettings();
  ASSERT_EQ(Run(spec, {key::kSpace, key::kEnter, 'q', key::kSpace}), headless::kScriptExhausted);
  // The mark of the first showing is gone and Space no longer sets one.
  EXPECT_EQ(headless::Char(34, 8), ' ');
  EXPECT_EQ(headless::RowText(8, 33, 14), "\x10  Section 1 \x11");
  EXPECT_FALSE(menu::PickListSettings.AllowToggle);
}

TEST_F(ContentsScreenTest, LettersJumpBetweenTitles) {
  DocumentSpec spec;
  spec.sections = {{"Intro", {"a"}}, {"usage", {"b"}}, {"Keys", {"c"}}, {"Index", {"d"}}};
  ASSERT_EQ(Run(spec, {'i', key::kEsc}), 0);
  EXPECT_EQ(menu::ChosenItem, 4);
  headless::Reset();
  menu::ResetPickListSettings();
  ASSERT_EQ(Run(spec, {'u', key::kEsc}), 0);  // "usage" has no capital letter
  EXPECT_EQ(menu::ChosenItem, 1);
}

}  // namespace

namespace {

// A terminal of 24 rows: the hint moves up to row 24 and the backdrop ends there.
TEST_F(ContentsScreenTest, OnTwentyFourRowsTheHintStandsOnRowTwentyFour) {
  headless::SetScreenRows(24);
  DocumentSpec spec;
  spec.sections = NumberedSections(2);
  ASSERT_EQ(Run(spec, {key::kEsc}), 0);
  EXPECT_EQ(headless::RowText(24, 17, 47), kHint);
  EXPECT_EQ(headless::Attr(17, 24), 0x4E);
  EXPECT_EQ(headless::Char(16, 24), 176);
  EXPECT_EQ(headless::Char(64, 24), 176);
  for (int row = 4; row <= 23; ++row) {
    EXPECT_EQ(headless::Char(1, row), 176) << "row " << row;
    EXPECT_EQ(headless::Attr(80, row), 0x17) << "row " << row;
  }
  // Row 25 is not shown: the backdrop is not drawn there.
  EXPECT_EQ(headless::Row(25), std::string(80, ' '));
  EXPECT_EQ(headless::Char(32, 7), 218);
  EXPECT_EQ(headless::RowText(8, 33, 14), "\x10  Section 1 \x11");
}

// The screen changes its rows while the menu waits: it is painted again for them, with the same
// title highlighted and no section shown.
TEST_F(ContentsScreenTest, AChangeOfRowsPaintsTheMenuAgain) {
  DocumentSpec spec;
  spec.sections = NumberedSections(3);
  int waits = 0;
  Write(spec);
  headless::PushKeys({key::kDown, key::kScreenChanged, key::kEsc});
  headless::SetWaitHook([&] {
    if (++waits == 2) headless::SetScreenRows(24);
  });
  ASSERT_EQ(headless::RunProgram([&] {
              startup::DocumentOffset = kOffset;
              startup::OpenDocument();
              menu::ContentsScreen(0);
              startup::CloseDocument();
            }),
            0);
  EXPECT_EQ(waits, 3);  // Down, the change, Esc: no viewer in between
  EXPECT_EQ(headless::RowText(24, 17, 47), kHint);
  EXPECT_EQ(headless::Row(25), std::string(80, ' '));
  EXPECT_EQ(menu::ChosenItem, 2);
  EXPECT_EQ(headless::RowText(9, 33, 14), "\x10  Section 2 \x11");
}

}  // namespace
