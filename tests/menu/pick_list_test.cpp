// tests/menu/pick_list_test.cpp - the pick list on the headless screen: its box, its keys, its
// marks and settings, and the cells each move writes.
#include "menu/pick_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "kit/screen.hpp"
#include "platform/headless/headless.hpp"

namespace {

using platform::KeyCode;
namespace key = platform::key;

// The box characters of frame style 1 and the default colours on a colour display.
constexpr uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
constexpr uint8_t kHorizontal = 196, kVertical = 179;
constexpr uint8_t kFrameAttr = 0x1E;      // yellow on blue
constexpr uint8_t kNormalAttr = 0x17;     // light grey on blue
constexpr uint8_t kLetterAttr = 0x1F;     // white on blue
constexpr uint8_t kHighlightAttr = 0x4F;  // white on red
constexpr uint8_t kBlankAttr = 0x07;      // what Reset leaves on the screen

// A caller's item array: slots of capacity + 1 bytes, each a length byte and the characters.
class ItemArray {
 public:
  ItemArray(std::initializer_list<std::string> texts, int capacity = 40)
      : ItemArray(std::vector<std::string>(texts), capacity) {}
  ItemArray(const std::vector<std::string>& texts, int capacity = 40)
      : capacity_(capacity), count_(static_cast<int>(texts.size())) {
    bytes_.assign(static_cast<size_t>(capacity + 1) * std::max(count_, 1), 0);
    for (int i = 0; i < count_; ++i) {
      uint8_t* slot = &bytes_[static_cast<size_t>(capacity + 1) * i];
      const std::string& t = texts[i];
      slot[0] = static_cast<uint8_t>(std::min<size_t>(t.size(), capacity));
      std::copy_n(t.begin(), slot[0], slot + 1);
    }
  }
  const uint8_t* data() const { return bytes_.data(); }
  uint8_t capacity() const { return static_cast<uint8_t>(capacity_); }
  uint8_t count() const { return static_cast<uint8_t>(count_); }

 private:
  int capacity_;
  int count_;
  std::vector<uint8_t> bytes_;
};

// Items "Item 1" to "Item n"; the first one lengthened with dots to the given length.
ItemArray NumberedItems(int n, int longest = 0) {
  std::vector<std::string> texts;
  for (int i = 1; i <= n; ++i)
    texts.push_back("Item " + std::to_string(i));
  if (longest > 0) texts[0].resize(longest, '.');
  return ItemArray(texts);
}

class PickListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    menu::ResetPickListSettings();
  }

  // Runs one list over the scripted keys; the result is RunProgram's (0 when the list ended).
  int Run(const ItemArray& items, const std::vector<KeyCode>& keys, uint8_t current = 1,
          uint8_t top = 1) {
    headless::PushKeys(keys);
    return headless::RunProgram(
        [&] { menu::PickList(items.data(), items.capacity(), items.count(), current, top); });
  }
};

void ExpectFrame(int left, int top, int right, int bottom) {
  SCOPED_TRACE(headless::Dump());
  EXPECT_EQ(headless::Char(left, top), kTopLeft);
  EXPECT_EQ(headless::Char(right, top), kTopRight);
  EXPECT_EQ(headless::Char(left, bottom), kBottomLeft);
  EXPECT_EQ(headless::Char(right, bottom), kBottomRight);
  EXPECT_EQ(headless::Char(left + 1, top), kHorizontal);
  EXPECT_EQ(headless::Char(right - 1, bottom), kHorizontal);
  EXPECT_EQ(headless::Char(left, top + 1), kVertical);
  for (int row = top; row <= bottom; ++row) {
    EXPECT_EQ(headless::Attr(left, row), kFrameAttr) << "row " << row;
    EXPECT_EQ(headless::Attr(right, row), kFrameAttr) << "row " << row;
  }
  // Nothing is drawn beside the box.
  if (left > 1) {
    EXPECT_EQ(headless::Attr(left - 1, top), kBlankAttr);
  }
  if (right < 80) {
    EXPECT_EQ(headless::Attr(right + 1, top), kBlankAttr);
  }
  if (top > 1) {
    EXPECT_EQ(headless::Attr(left, top - 1), kBlankAttr);
  }
  if (bottom < 25) {
    EXPECT_EQ(headless::Attr(left, bottom + 1), kBlankAttr);
  }
}

TEST_F(PickListTest, DefaultsForColourAndMonochrome) {
  struct DefaultsCase {
    bool color;
    uint8_t frame_fg, frame_bg, letter_fg, normal_bg, normal_fg, highlight_fg, highlight_bg;
  };
  constexpr DefaultsCase kCases[] = {
      {true, 14, 1, 15, 1, 7, 15, 4},
      {false, 15, 0, 15, 0, 7, 15, 0},
  };
  for (const DefaultsCase& c : kCases) {
    SCOPED_TRACE(c.color ? "colour" : "monochrome");
    headless::Reset();
    headless::SetColorDisplay(c.color);
    platform::SetUpKit();
    menu::TopItem = 9;
    menu::CurrentItem = 9;
    menu::ResetPickListSettings();
    const menu::PickListSettingsRecord& s = menu::PickListSettings;
    EXPECT_EQ(s.BoxColumn, 0);
    EXPECT_EQ(s.BoxRow, 0);
    EXPECT_TRUE(s.ColumnIsLeft);
    EXPECT_EQ(s.BoxRows, 0);
    EXPECT_EQ(s.BoxWidth, 0);
    EXPECT_TRUE(s.AllowEsc);
    EXPECT_EQ(s.BoxFrameStyle, 1);
    EXPECT_EQ(s.FrameFg, c.frame_fg);
    EXPECT_EQ(s.FrameBg, c.frame_bg);
    EXPECT_EQ(s.LetterFg, c.letter_fg);
    EXPECT_EQ(s.NormalBg, c.normal_bg);
    EXPECT_EQ(s.NormalFg, c.normal_fg);
    EXPECT_EQ(s.HighlightFg, c.highlight_fg);
    EXPECT_EQ(s.HighlightBg, c.highlight_bg);
    EXPECT_EQ(s.LeftMarker, 16);
    EXPECT_EQ(s.RightMarker, 17);
    EXPECT_EQ(s.PickMarkChar, 251);
    EXPECT_TRUE(s.AllowToggle);
    for (int k = 0; k < 256; ++k) {
      const KeyCode code = static_cast<KeyCode>(k);
      EXPECT_EQ(s.ExitKeys.Contains(code), k == 13 || k == 133) << k;
      EXPECT_EQ(s.ToggleKeys.Contains(code), k == 32) << k;
    }
    ASSERT_NE(s.KeyHook, nullptr);
    KeyCode k = 208;
    s.KeyHook(&k, 1);
    EXPECT_EQ(k, 208);
    EXPECT_EQ(menu::TopItem, 1);
    EXPECT_EQ(menu::CurrentItem, 1);
  }
}

TEST_F(PickListTest, MonochromeDrawsInBlackAndWhite) {
  headless::SetColorDisplay(false);
  platform::SetUpKit();
  menu::ResetPickListSettings();
  ASSERT_EQ(Run(ItemArray{"One", "Two"}, {key::kEnter}), 0);
  // "One" and "Two": text width 4, box 10 columns at 35 to 44, rows 7 to 10.
  EXPECT_EQ(headless::Attr(35, 7), 0x0F);
  EXPECT_EQ(headless::Attr(36, 8), 0x0F);  // the highlighted row: white on black
  EXPECT_EQ(headless::Attr(36, 9), 0x07);  // a normal row: light grey on black
  EXPECT_EQ(headless::Attr(39, 9), 0x0F);  // its letter T in white
}

TEST_F(PickListTest, Geometry) {
  struct GeometryCase {
    const char* name;
    int count;
    int longest;  // 0: the items' own lengths
    uint8_t box_row;
    uint8_t box_column;
    bool column_is_left;
    uint8_t box_rows;
    int left, top, right, bottom;
    int rows;
    bool arrow_down;
  };
  constexpr GeometryCase kCases[] = {
      // 12 items, the longest 40 characters: text width 41, box 47 wide.
      {"12 items of up to 40", 12, 40, 0, 0, true, 0, 16, 7, 62, 18, 10, true},
      // "Item 1" to "Item 4": text width 7, box 13 wide, (80 - 13) div 2 = 33.
      {"4 short items", 4, 0, 0, 0, true, 0, 33, 7, 45, 12, 4, false},
      // "Item 1" to "Item 10": text width 8, box 14 wide.
      {"BoxRow 20 cuts the box at row 25", 10, 0, 20, 0, true, 0, 33, 20, 46, 25, 4, true},
      {"BoxColumn places the left frame", 4, 0, 0, 5, true, 0, 5, 7, 17, 12, 4, false},
      {"BoxColumn places the right frame", 4, 0, 0, 70, false, 0, 58, 7, 70, 12, 4, false},
      {"BoxRows 3 of 12 items", 12, 0, 3, 0, true, 3, 33, 3, 46, 7, 3, true},
  };
  for (const GeometryCase& c : kCases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    menu::ResetPickListSettings();
    menu::PickListSettings.BoxRow = c.box_row;
    menu::PickListSettings.BoxColumn = c.box_column;
    menu::PickListSettings.ColumnIsLeft = c.column_is_left;
    menu::PickListSettings.BoxRows = c.box_rows;
    const ItemArray items = NumberedItems(c.count, c.longest);
    ASSERT_EQ(Run(items, {key::kEnter}), 0);
    ExpectFrame(c.left, c.top, c.right, c.bottom);
    // Item i on row top + i; the first one highlighted between its markers.
    EXPECT_EQ(headless::Char(c.left + 1, c.top + 1), 16);
    EXPECT_EQ(headless::Char(c.right - 1, c.top + 1), 17);
    for (int col = c.left + 1; col < c.right; ++col)
      EXPECT_EQ(headless::Attr(col, c.top + 1), kHighlightAttr) << "column " << col;
    for (int i = 2; i <= c.rows; ++i) {
      const std::string text = "Item " + std::to_string(i);
      EXPECT_EQ(headless::RowText(c.top + i, c.left + 4, static_cast<int>(text.size())), text);
      EXPECT_EQ(headless::Attr(c.left + 1, c.top + i), kNormalAttr);
      EXPECT_EQ(headless::Char(c.left + 1, c.top + i), ' ');
    }
    EXPECT_EQ(headless::Char(c.right, c.bottom - 1), c.arrow_down ? 25 : kVertical);
    EXPECT_EQ(headless::Char(c.right, c.top + 1), kVertical);
  }
}

TEST_F(PickListTest, HighlightLetterOnNormalRowsOnly) {
  // "the End": E at position 5, drawn at FrameLeft + 8. Text width 8, box 14 wide at 33.
  const ItemArray items{"first", "the End"};
  ASSERT_EQ(Run(items, {key::kEnter}), 0);
  EXPECT_EQ(headless::RowText(9, 34, 12), "   the End  ");
  EXPECT_EQ(headless::Char(41, 9), 'E');
  for (int col = 34; col <= 45; ++col)
    EXPECT_EQ(headless::Attr(col, 9), col == 41 ? kLetterAttr : kNormalAttr) << col;

  // Highlighted, the row has no letter of its own colour.
  headless::Reset();
  menu::ResetPickListSettings();
  ASSERT_EQ(Run(items, {key::kDown, key::kEnter}), 0);
  EXPECT_EQ(headless::RowText(9, 34, 12), "\x10  the End \x11");
  for (int col = 34; col <= 45; ++col)
    EXPECT_EQ(headless::Attr(col, 9), kHighlightAttr) << col;
  // The item left behind: "first" has no capital, so its row is all in the normal colours.
  for (int col = 34; col <= 45; ++col)
    EXPECT_EQ(headless::Attr(col, 8), kNormalAttr) << col;
}

struct MoveCase {
  const char* name;
  int count;
  uint8_t current, top;
  std::vector<KeyCode> keys;
  uint8_t current_after, top_after;
};

TEST_F(PickListTest, KeyTable) {
  const KeyCode d = key::kDown, u = key::kUp;
  const std::vector<MoveCase> cases = {
      {"fits: Down on the last wraps", 4, 4, 1, {d}, 1, 1},
      {"fits: Up on the first wraps", 4, 1, 1, {u}, 4, 1},
      {"fits: mouse down on the last stays", 4, 4, 1, {key::kMouseDown}, 4, 1},
      {"fits: mouse up on the first stays", 4, 1, 1, {key::kMouseUp}, 1, 1},
      {"fits: mouse down moves like Down", 4, 1, 1, {key::kMouseDown}, 2, 1},
      {"fits: PgDn goes to the last", 4, 2, 1, {key::kPgDn}, 4, 1},
      {"fits: PgUp goes to the first", 4, 3, 1, {key::kPgUp}, 1, 1},
      {"fits: End and Home", 4, 2, 1, {key::kEnd}, 4, 1},
      {"12: nine Downs stay in view", 12, 1, 1, std::vector<KeyCode>(9, d), 10, 1},
      {"12: the tenth Down scrolls", 12, 1, 1, std::vector<KeyCode>(10, d), 11, 2},
      {"12: End", 12, 11, 2, {key::kEnd}, 12, 3},
      {"12: Down on the last does not wrap", 12, 12, 3, {d}, 12, 3},
      {"12: Up on the first does not wrap", 12, 1, 1, {u}, 1, 1},
      {"12: Up above the first shown scrolls", 12, 3, 3, {u}, 2, 2},
      {"12: mouse up scrolls like Up", 12, 3, 3, {key::kMouseUp}, 2, 2},
      {"12: Home", 12, 12, 3, {key::kHome}, 1, 1},
      {"25: PgDn", 25, 1, 1, {key::kPgDn}, 11, 11},
      {"25: PgDn twice", 25, 1, 1, {key::kPgDn, key::kPgDn}, 21, 16},
      {"25: PgDn three times", 25, 1, 1, {key::kPgDn, key::kPgDn, key::kPgDn}, 25, 16},
      {"25: PgUp from the end", 25, 25, 16, {key::kPgUp}, 15, 6},
      {"25: PgUp twice", 25, 25, 16, {key::kPgUp, key::kPgUp}, 5, 1},
      {"25: PgUp three times", 25, 25, 16, {key::kPgUp, key::kPgUp, key::kPgUp}, 1, 1},
      {"mouse left and right do nothing", 12, 5, 1, {key::kMouseLeft, key::kMouseRight}, 5, 1},
      {"digits and other keys do nothing", 12, 5, 1, {'7', key::kF1, key::kLeft}, 5, 1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    menu::ResetPickListSettings();
    std::vector<KeyCode> keys = c.keys;
    keys.push_back(key::kEnter);
    const ItemArray items = NumberedItems(c.count);
    ASSERT_EQ(Run(items, keys, c.current, c.top), 0);
    EXPECT_EQ(menu::CurrentItem, c.current_after);
    EXPECT_EQ(menu::ChosenItem, c.current_after);
    EXPECT_EQ(menu::TopItem, c.top_after);
    EXPECT_EQ(menu::EndKey, key::kEnter);
    // The highlight bar stands on the current item's row: "Item n" starts at FrameLeft + 4.
    const int rows = c.count < 10 ? c.count : 10;
    for (int row = 8; row < 8 + rows; ++row) {
      const bool current = row == 8 + c.current_after - c.top_after;
      EXPECT_EQ(headless::Char(34, row), current ? 16 : ' ') << "row " << row;
    }
    const std::string text = "Item " + std::to_string(c.current_after);
    EXPECT_EQ(
        headless::RowText(8 + c.current_after - c.top_after, 37, static_cast<int>(text.size())),
        text);
  }
}

TEST_F(PickListTest, ScrollArrowsFollowTheTopItem) {
  // 12 items of "Item n": text width 8, box 14 wide at 33 to 46, item rows 8 to 17.
  struct ArrowCase {
    const char* name;
    std::vector<KeyCode> keys;
    uint8_t row8, row17;
  };
  const std::vector<ArrowCase> cases = {
      {"at the start", {}, kVertical, 25},
      {"scrolled by one", std::vector<KeyCode>(10, key::kDown), 24, 25},
      {"at the end", {key::kEnd}, 24, kVertical},
      {"back home", {key::kEnd, key::kHome}, kVertical, 25},
  };
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    menu::ResetPickListSettings();
    std::vector<KeyCode> keys = c.keys;
    keys.push_back(key::kEnter);
    ASSERT_EQ(Run(NumberedItems(12), keys), 0);
    EXPECT_EQ(headless::Char(46, 8), c.row8);
    EXPECT_EQ(headless::Char(46, 17), c.row17);
    EXPECT_EQ(headless::Attr(46, 8), kFrameAttr);
    EXPECT_EQ(headless::Attr(46, 17), kFrameAttr);
  }
}

TEST_F(PickListTest, LetterJump) {
  struct JumpCase {
    const char* name;
    std::vector<std::string> items;
    std::vector<KeyCode> keys;
    uint8_t current_after;
  };
  const std::vector<JumpCase> cases = {
      {"a to Apple", {"Alpha", "beta", "Apple", "Cherry"}, {'a'}, 3},
      {"a again wraps to Alpha", {"Alpha", "beta", "Apple", "Cherry"}, {'a', 'a'}, 1},
      {"b: no item has the capital B", {"Alpha", "beta", "Apple", "Cherry"}, {'b'}, 1},
      {"c to Cherry", {"Alpha", "beta", "Apple", "Cherry"}, {'c'}, 4},
      {"capital C alike", {"Alpha", "beta", "Apple", "Cherry"}, {'C'}, 4},
      {"only the current item matches", {"Alpha", "beta", "Cherry"}, {'a'}, 1},
      {"the first capital counts, not the first letter", {"one", "the End", "East"}, {'e'}, 2},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    menu::ResetPickListSettings();
    std::vector<KeyCode> keys = c.keys;
    keys.push_back(key::kEnter);
    ASSERT_EQ(Run(ItemArray(c.items), keys), 0);
    EXPECT_EQ(menu::ChosenItem, c.current_after);
    EXPECT_EQ(menu::TopItem, 1);
  }
}

TEST_F(PickListTest, LetterJumpToAnItemOutOfView) {
  // 25 items; only the last one starts with a Z. The jump brings it in with the list's end.
  std::vector<std::string> texts;
  for (int i = 1; i <= 25; ++i)
    texts.push_back(i == 25 ? "Zulu" : i == 5 ? "Mike" : "x");
  struct OutOfViewCase {
    const char* name;
    uint8_t current, top;
    KeyCode letter;
    uint8_t current_after, top_after;
  };
  constexpr OutOfViewCase kCases[] = {
      {"below: the list's end comes into view", 1, 1, 'z', 25, 16},
      {"wrapping to above: the item on the first row", 25, 16, 'm', 5, 5},
  };
  for (const OutOfViewCase& c : kCases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    menu::ResetPickListSettings();
    ASSERT_EQ(Run(ItemArray(texts), {c.letter, key::kEnter}, c.current, c.top), 0);
    EXPECT_EQ(menu::ChosenItem, c.current_after);
    EXPECT_EQ(menu::TopItem, c.top_after);
  }
}

// Items of three letters: text width 4, box 10 columns at 35 to 44; the mark sits at column 37.
TEST_F(PickListTest, MarksFlipWithSpace) {
  const ItemArray items{"One", "Two", "Six"};
  ASSERT_EQ(Run(items, {key::kSpace, key::kDown, key::kEnter}), 0);
  EXPECT_EQ(headless::Char(37, 8), 251);  // item 1, now a normal row
  EXPECT_EQ(headless::Attr(37, 8), kNormalAttr);
  EXPECT_EQ(headless::Char(37, 9), ' ');
  EXPECT_TRUE(menu::PickMarks[1]);
  EXPECT_FALSE(menu::PickMarks[2]);

  // The next call starts with no marks.
  ASSERT_EQ(Run(items, {key::kDown, key::kEnter}), 0);
  EXPECT_EQ(headless::Char(37, 8), ' ');
  EXPECT_FALSE(menu::PickMarks[1]);

  // The mark shows on the highlighted row; a second Space takes it away.
  ASSERT_EQ(Run(items, {key::kDown, key::kSpace, key::kEnter}), 0);
  EXPECT_EQ(headless::Char(37, 9), 251);
  EXPECT_EQ(headless::Attr(37, 9), kHighlightAttr);
  EXPECT_TRUE(menu::PickMarks[2]);
  ASSERT_EQ(Run(items, {key::kSpace, key::kSpace, key::kEnter}), 0);
  EXPECT_EQ(headless::Char(37, 8), ' ');
  EXPECT_FALSE(menu::PickMarks[1]);
}

TEST_F(PickListTest, NoMarksWithoutAllowToggle) {
  menu::PickListSettings.AllowToggle = false;
  ASSERT_EQ(Run(ItemArray{"One", "Two"}, {key::kSpace, key::kEnter}), 0);
  EXPECT_EQ(headless::Char(37, 8), ' ');
  EXPECT_FALSE(menu::PickMarks[1]);
  EXPECT_EQ(menu::ChosenItem, 1);
}

TEST_F(PickListTest, EndingKeys) {
  struct EndCase {
    const char* name;
    bool allow_esc;
    std::vector<KeyCode> keys;  // the last one must end the list
    KeyCode end_key;
    uint8_t chosen;
  };
  const std::vector<EndCase> cases = {
      {"Enter", true, {key::kDown, key::kEnter}, key::kEnter, 2},
      {"left button", true, {key::kLeftButton}, key::kLeftButton, 1},
      {"Esc still sets ChosenItem", true, {key::kDown, key::kDown, key::kEsc}, key::kEsc, 3},
      {"right button", true, {key::kDown, key::kRightButton}, key::kRightButton, 2},
      {"without AllowEsc only the exit keys end",
       false,
       {key::kEsc, key::kRightButton, key::kDown, key::kEnter},
       key::kEnter,
       2},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    menu::ResetPickListSettings();
    menu::PickListSettings.AllowEsc = c.allow_esc;
    ASSERT_EQ(Run(NumberedItems(4), c.keys), 0);
    EXPECT_EQ(headless::PendingEvents(), 0);
    EXPECT_EQ(menu::EndKey, c.end_key);
    EXPECT_EQ(menu::ChosenItem, c.chosen);
  }
}

TEST_F(PickListTest, ExitKeysCanBeChanged) {
  menu::PickListSettings.ExitKeys.Remove(key::kEnter);
  menu::PickListSettings.ExitKeys.Add(key::kF1);
  ASSERT_EQ(Run(NumberedItems(4), {key::kEnter, key::kDown, key::kF1}), 0);
  EXPECT_EQ(menu::EndKey, key::kF1);
  EXPECT_EQ(menu::ChosenItem, 2);
}

// Hooks are plain functions: the list passes every key it reads through one of these.
KeyCode hook_seen_keys[8];
uint8_t hook_seen_items[8];
int hook_calls = 0;

void SwallowDown(KeyCode* k, uint8_t item) {
  if (hook_calls < 8) {
    hook_seen_keys[hook_calls] = *k;
    hook_seen_items[hook_calls] = item;
  }
  ++hook_calls;
  if (*k == key::kDown) *k = 0;
}

void XIsEnter(KeyCode* k, uint8_t) {
  if (*k == 'x') *k = key::kEnter;
}

TEST_F(PickListTest, KeyHookReplacesKeys) {
  hook_calls = 0;
  menu::PickListSettings.KeyHook = SwallowDown;
  ASSERT_EQ(Run(NumberedItems(4), {key::kDown, key::kUp, key::kEnter}), 0);
  // Down became 0 and did nothing; Up wrapped to item 4 in a list that fits.
  EXPECT_EQ(menu::ChosenItem, 4);
  ASSERT_EQ(hook_calls, 3);
  EXPECT_EQ(hook_seen_keys[0], key::kDown);
  EXPECT_EQ(hook_seen_items[0], 1);
  EXPECT_EQ(hook_seen_keys[2], key::kEnter);
  EXPECT_EQ(hook_seen_items[2], 4);

  menu::PickListSettings.KeyHook = XIsEnter;
  ASSERT_EQ(Run(NumberedItems(4), {key::kDown, 'x', key::kDown}), 0);
  EXPECT_EQ(menu::EndKey, key::kEnter);
  EXPECT_EQ(menu::ChosenItem, 2);
  EXPECT_EQ(headless::PendingEvents(), 1);
}

// Forgets the cells written so far at every key but Enter, so that after the list ends the
// touched cells are those written by the last key before Enter.
void ForgetWrites(KeyCode* k, uint8_t) {
  if (*k != key::kEnter) platform::ClearTouched();
}

TEST_F(PickListTest, OnlyTheChangedRowsAreWritten) {
  struct WritesCase {
    const char* name;
    int count;
    uint8_t current, top;
    std::vector<KeyCode> keys;
    std::vector<int> rows;  // item rows written, inside the frame
    bool arrows;            // the arrow cells of the right frame written
  };
  const std::vector<WritesCase> cases = {
      {"Down within the rows", 12, 1, 1, {key::kDown}, {8, 9}, false},
      {"Up within the rows", 12, 5, 1, {key::kUp}, {11, 12}, false},
      {"Space", 12, 3, 1, {key::kSpace}, {10}, false},
      {"a letter no item has", 12, 1, 1, {'z'}, {}, false},
      {"PgDn in a list that fits", 4, 1, 1, {key::kPgDn}, {8, 11}, false},
      {"PgUp on the first item", 4, 1, 1, {key::kPgUp}, {}, false},
      {"Home on the first item", 12, 1, 1, {key::kHome}, {}, false},
      {"End on the last item", 12, 12, 3, {key::kEnd}, {}, false},
      {"mouse right", 12, 1, 1, {key::kMouseRight}, {}, false},
      {"Down that scrolls", 12, 10, 1, {key::kDown}, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, true},
      {"End", 12, 1, 1, {key::kEnd}, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, true},
      {"Home in a list that fits", 4, 3, 1, {key::kHome}, {8, 9, 10, 11}, false},
      {"PgDn in a list that scrolls",
       12,
       1,
       1,
       {key::kPgDn},
       {8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
       true},
  };
  for (const WritesCase& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    menu::ResetPickListSettings();
    menu::PickListSettings.KeyHook = ForgetWrites;
    std::vector<KeyCode> keys = c.keys;
    keys.push_back(key::kEnter);
    ASSERT_EQ(Run(NumberedItems(c.count), keys, c.current, c.top), 0);
    // "Item n": text width 7 up to 9 items, else 8; the box starts at 33, item rows at 8.
    const int last_row = 7 + (c.count < 10 ? c.count : 10);
    const int inside_right = c.count < 10 ? 44 : 45;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const bool item_row = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
        bool expected = item_row && col >= 34 && col <= inside_right;
        if (c.arrows && col == inside_right + 1 && (row == 8 || row == last_row)) expected = true;
        ASSERT_EQ(platform::Touched(col, row), expected) << "column " << col << ", row " << row;
      }
    }
  }
}

// "Alpha", "beta", "Apple", "Cherry": text width 7, box 13 wide at 33 to 45.
TEST_F(PickListTest, LetterJumpWritesTwoRows) {
  menu::PickListSettings.KeyHook = ForgetWrites;
  ASSERT_EQ(Run(ItemArray{"Alpha", "beta", "Apple", "Cherry"}, {'a', key::kEnter}), 0);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(platform::Touched(col, row), (row == 8 || row == 10) && col >= 34 && col <= 44)
          << "column " << col << ", row " << row;
}

TEST_F(PickListTest, ItemsAreCutToTheBoxWidth) {
  menu::PickListSettings.BoxWidth = 3;
  ASSERT_EQ(Run(ItemArray{"abcdef", "uvwxyz"}, {key::kEnter}), 0);
  // Text width 3: a box of 9 columns at 35 to 43.
  ExpectFrame(35, 7, 43, 10);
  EXPECT_EQ(headless::RowText(9, 36, 7), "   uvw ");
}

}  // namespace
