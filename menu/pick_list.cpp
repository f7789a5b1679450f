// menu/pick_list.cpp - the pick list's geometry, drawing and key loop.
//
// Screen writes are kept to what changes: a move within the shown rows redraws the row left
// and the row entered, a flipped mark only the current row, and the whole list is redrawn only
// when the first shown item changes (and on Home and End). The frame is drawn once per call.
#include "menu/pick_list.hpp"

#include "kit/kit.hpp"
#include "kit/screen.hpp"
#include "kit/strings.hpp"
#include "kit/text.hpp"

namespace menu {

PickListSettingsRecord PickListSettings = {};
bool PickMarks[kMaxItems + 1];
platform::KeyCode EndKey = 0;
uint8_t ChosenItem = 0;
uint8_t TopItem = 1;
uint8_t CurrentItem = 1;

namespace {

using platform::KeyCode;
namespace key = platform::key;

// The widest item text that still leaves the box (text + 6 columns) within the screen.
constexpr int kMaxTextWidth = platform::kColumns - 6;

void IgnoreKey(KeyCode*, uint8_t) {}

// One call's items and the box worked out for them; fixed while the list runs.
struct ListCall {
  const uint8_t* Items = nullptr;
  uint8_t ItemCapacity = 0;
  int ItemCount = 0;
  int FrameLeft = 0;
  int FrameTop = 0;
  int FrameRight = 0;
  int FrameBottom = 0;
  int TextWidth = 0;
  int Rows = 0;
  bool Scrolls = false;
};

// The marks of the items, from 1.
using Marks = bool[kMaxItems + 1];

platform::TextView Item(const ListCall& list, int i) {
  return ItemAt(list.Items, list.ItemCapacity, i);
}

int TextWidthFor(const ListCall& list, uint8_t box_width) {
  int width = box_width;
  if (box_width == 0) {
    int longest = 0;
    for (int i = 1; i <= list.ItemCount; ++i) {
      const int length = Item(list, i).length;
      if (length > longest) longest = length;
    }
    width = longest + 1;
  }
  // A box wider than the screen would wrap its rows into the next ones; it is held to the
  // screen's width instead, the items cut to fit.
  return width > kMaxTextWidth ? kMaxTextWidth : width;
}

void WorkOutGeometry(ListCall* list) {
  const PickListSettingsRecord& s = PickListSettings;
  list->TextWidth = TextWidthFor(*list, s.BoxWidth);
  const int width = list->TextWidth + 6;

  list->Rows = s.BoxRows != 0 ? s.BoxRows : 10;
  if (list->Rows > list->ItemCount) list->Rows = list->ItemCount;

  if (s.BoxColumn == 0) {
    list->FrameLeft = (platform::kColumns - width) / 2;
    list->FrameRight = list->FrameLeft + width - 1;
  } else if (s.ColumnIsLeft) {
    list->FrameLeft = s.BoxColumn;
    list->FrameRight = list->FrameLeft + width - 1;
  } else {
    list->FrameRight = s.BoxColumn;
    list->FrameLeft = list->FrameRight - (width - 1);
  }

  const int screen_rows = platform::ScreenRows();
  list->FrameTop = s.BoxRow != 0 ? s.BoxRow : 7;
  // A top frame on one of the last two rows would leave no item row; it moves up to keep one.
  if (list->FrameTop > screen_rows - 2) list->FrameTop = screen_rows - 2;
  if (list->FrameTop + list->Rows + 1 > screen_rows) {
    list->FrameBottom = screen_rows;
    list->Rows = screen_rows - list->FrameTop - 1;
  } else {
    list->FrameBottom = list->FrameTop + list->Rows + 1;
  }
  list->Scrolls = list->Rows < list->ItemCount;
}

void DrawBox(const ListCall& list) {
  const PickListSettingsRecord& s = PickListSettings;
  platform::DrawFrame(list.FrameLeft, list.FrameTop, list.FrameRight, list.FrameBottom, s.FrameFg,
                      s.FrameBg, s.BoxFrameStyle);
  platform::ClearArea(list.FrameLeft + 1, list.FrameTop + 1, list.FrameRight - 1,
                      list.FrameBottom - 1, s.NormalFg, s.NormalBg);
}

// Item i on its row, the row counted from the item TopItem shows first.
void DrawItem(const ListCall& list, const Marks& marks, int i, bool highlighted) {
  const PickListSettingsRecord& s = PickListSettings;
  const int row = list.FrameTop + 1 + i - TopItem;
  const uint8_t mark = marks[i] ? s.PickMarkChar : ' ';
  const platform::TextView item = Item(list, i);
  const platform::String padded = platform::PadLeft(item, list.TextWidth, ' ');

  platform::String text;
  text.Append(highlighted ? s.LeftMarker : uint8_t{' '});
  text.Append(mark);
  text.Append(' ');
  text.Append(padded);
  text.Append(highlighted ? s.RightMarker : uint8_t{' '});
  if (highlighted) {
    platform::WriteAttr(list.FrameLeft + 1, row, platform::PackAttr(s.HighlightFg, s.HighlightBg),
                        text);
    return;
  }
  platform::WriteAttr(list.FrameLeft + 1, row, platform::PackAttr(s.NormalFg, s.NormalBg), text);

  // A letter beyond a narrow box's cut would land on the marker cell or the frame, so it is
  // drawn only where the item's text shows.
  const int position = platform::FirstCapitalPos(item);
  if (position > 0 && position <= list.TextWidth) {
    platform::Text<1> letter;
    letter.Append(item[position - 1]);
    platform::WriteAttr(list.FrameLeft + 3 + position, row,
                        platform::PackAttr(s.LetterFg, s.NormalBg), letter);
  }
}

void DrawScrollArrows(const ListCall& list) {
  if (!list.Scrolls) return;
  const PickListSettingsRecord& s = PickListSettings;
  const uint8_t attr = platform::PackAttr(s.FrameFg, s.FrameBg);
  const int first_row = list.FrameTop + 1;
  const int last_row = list.FrameBottom - 1;

  if (TopItem > 1) {
    platform::Text<1> up;
    up.Append(kUpArrowChar);
    platform::WriteAttr(list.FrameRight, first_row, attr, up);
  } else {
    platform::DrawVerticalBar(list.FrameRight, first_row, first_row, s.FrameFg, s.FrameBg,
                              s.BoxFrameStyle);
  }
  if (TopItem + list.Rows - 1 < list.ItemCount) {
    platform::Text<1> down;
    down.Append(kDownArrowChar);
    platform::WriteAttr(list.FrameRight, last_row, attr, down);
  } else {
    platform::DrawVerticalBar(list.FrameRight, last_row, last_row, s.FrameFg, s.FrameBg,
                              s.BoxFrameStyle);
  }
}

void DrawAllItems(const ListCall& list, const Marks& marks) {
  if (list.ItemCount == 0) return;
  for (int i = TopItem; i <= TopItem + list.Rows - 1; ++i)
    DrawItem(list, marks, i, false);
  DrawItem(list, marks, CurrentItem, true);
  DrawScrollArrows(list);
}

KeyCode UpperKey(KeyCode k) {
  return k >= 'a' && k <= 'z' ? static_cast<KeyCode>(k - ('a' - 'A')) : k;
}

// What a key of the key table does: where the list then stands, and how much of it is drawn
// again. kMoved un-highlights the item that was current and highlights the new one (the same
// item, when the key moved nothing); kAll redraws every shown row and the arrows; kScrolled,
// a move by one row past the shown ones, un-highlights and then redraws all.
enum class Redraw : uint8_t { kNothing, kMoved, kScrolled, kAll };
struct Move {
  int top;
  int current;
  Redraw redraw;
};

Move Stay(int top, int current) {
  return {top, current, Redraw::kNothing};
}

Move Down(const ListCall& list, int top, int current, bool by_key) {
  if (current < list.ItemCount) {
    ++current;
  } else if (by_key && !list.Scrolls) {
    current = 1;  // the Down key wraps in a list that fits; the mouse never does
  }
  if (current > top + list.Rows - 1) return {top + 1, current, Redraw::kScrolled};
  return {top, current, Redraw::kMoved};
}

Move Up(const ListCall& list, int top, int current, bool by_key) {
  if (current > 1) {
    --current;
  } else if (by_key && !list.Scrolls) {
    current = list.ItemCount;
  }
  if (current < top) return {top - 1, current, Redraw::kScrolled};
  return {top, current, Redraw::kMoved};
}

Move PageUp(const ListCall& list, int top, int current) {
  const int rows = list.Rows;
  if (!list.Scrolls) return current > 1 ? Move{top, 1, Redraw::kMoved} : Stay(top, current);
  if (current > rows) return {top > rows ? top - rows : 1, current - rows, Redraw::kAll};
  return {1, 1, Redraw::kAll};
}

Move PageDown(const ListCall& list, int top, int current) {
  const int count = list.ItemCount;
  const int rows = list.Rows;
  if (!list.Scrolls) return current < count ? Move{top, count, Redraw::kMoved} : Stay(top, current);
  if (current + rows <= count)
    return {top + 2 * rows - 1 > count ? count - rows + 1 : top + rows, current + rows,
            Redraw::kAll};
  return {count - rows + 1, count, Redraw::kAll};
}

// The next item, after the current one and wrapping, whose highlight letter is the given
// capital; the current item itself is never the target.
Move LetterJump(const ListCall& list, int top, int current, uint8_t letter) {
  int i = current;
  for (;;) {
    i = i < list.ItemCount ? i + 1 : 1;
    if (i == current) return Stay(top, current);
    if (platform::FirstCapital(Item(list, i)) == letter) break;
  }
  if (top <= i && i <= top + list.Rows - 1) return {top, i, Redraw::kMoved};
  return {i + list.Rows - 1 > list.ItemCount ? list.ItemCount - list.Rows + 1 : i, i, Redraw::kAll};
}

// The move of a key other than Esc; the list holds at least one item.
Move MoveFor(const ListCall& list, KeyCode k, int top, int current) {
  const int count = list.ItemCount;
  switch (k) {
    case key::kDown:
    case key::kMouseDown:
      return Down(list, top, current, k == key::kDown);
    case key::kUp:
    case key::kMouseUp:
      return Up(list, top, current, k == key::kUp);
    case key::kHome:
      return current != 1 ? Move{1, 1, Redraw::kAll} : Stay(top, current);
    case key::kEnd:
      return current != count ? Move{count - list.Rows + 1, count, Redraw::kAll}
                              : Stay(top, current);
    case key::kPgUp:
      return PageUp(list, top, current);
    case key::kPgDn:
      return PageDown(list, top, current);
    default:
      if (k >= 'A' && k <= 'Z') return LetterJump(list, top, current, k);
      return Stay(top, current);
  }
}

// Makes the move the list's own (TopItem, CurrentItem) and draws what it changed.
void Apply(const ListCall& list, const Marks& marks, const Move& move) {
  if (move.redraw == Redraw::kMoved || move.redraw == Redraw::kScrolled)
    DrawItem(list, marks, CurrentItem, false);
  TopItem = static_cast<uint8_t>(move.top);
  CurrentItem = static_cast<uint8_t>(move.current);
  if (move.redraw == Redraw::kMoved) DrawItem(list, marks, CurrentItem, true);
  if (move.redraw == Redraw::kScrolled || move.redraw == Redraw::kAll) DrawAllItems(list, marks);
}

// Acts on one key of the key table; true when the key ends the list.
bool ApplyKey(const ListCall& list, const Marks& marks, KeyCode k) {
  if (k == key::kEsc || k == key::kRightButton) return PickListSettings.AllowEsc;
  if (list.ItemCount == 0) return false;
  Apply(list, marks, MoveFor(list, k, TopItem, CurrentItem));
  return false;
}

}  // namespace

void ResetPickListSettings() {
  const bool color = platform::ColorDisplay();
  PickListSettingsRecord& s = PickListSettings;
  s.BoxColumn = 0;
  s.BoxRow = 0;
  s.ColumnIsLeft = true;
  s.BoxRows = 0;
  s.BoxWidth = 0;
  s.AllowEsc = true;
  s.BoxFrameStyle = platform::kFrameSingle;
  s.FrameFg = color ? 14 : 15;
  s.FrameBg = color ? 1 : 0;
  s.LetterFg = 15;
  s.NormalBg = color ? 1 : 0;
  s.NormalFg = 7;
  s.HighlightFg = 15;
  s.HighlightBg = color ? 4 : 0;
  s.LeftMarker = kLeftMarkerChar;
  s.RightMarker = kRightMarkerChar;
  s.PickMarkChar = kPickMarkChar;
  s.AllowToggle = true;
  s.ExitKeys.Clear();
  s.ExitKeys.Add(key::kEnter);
  s.ExitKeys.Add(key::kLeftButton);
  s.ToggleKeys.Clear();
  s.ToggleKeys.Add(key::kSpace);
  s.KeyHook = IgnoreKey;
  TopItem = 1;
  CurrentItem = 1;
}

platform::TextView ItemAt(const uint8_t* items, uint8_t capacity, int i) {
  const uint16_t offset = static_cast<uint16_t>((capacity + 1) * (i - 1));
  const int most = capacity < kItemReadMax ? capacity : kItemReadMax;
  return platform::FieldText(items + offset, most);
}

void PickList(const uint8_t* items, uint8_t item_capacity, uint8_t item_count, uint8_t current_item,
              uint8_t top_item) {
  TopItem = top_item;
  CurrentItem = current_item;
  ListCall list;
  list.Items = items;
  list.ItemCapacity = item_capacity;
  list.ItemCount = item_count;
  Marks marks = {};

  WorkOutGeometry(&list);
  DrawBox(list);
  DrawAllItems(list, marks);

  const PickListSettingsRecord& s = PickListSettings;
  KeyCode k = 0;
  bool ended = false;
  while (!ended) {
    k = platform::GetKey();
    if (s.KeyHook != nullptr) s.KeyHook(&k, CurrentItem);
    if (s.ExitKeys.Contains(k) || k == key::kScreenChanged) {
      // A screen of another size ends the list too, so that its caller can lay it out again.
      ended = true;
    } else if (k == 0) {
      // a key the hook took away
    } else if (s.ToggleKeys.Contains(k) && s.AllowToggle) {
      if (list.ItemCount > 0) {
        marks[CurrentItem] = !marks[CurrentItem];
        DrawItem(list, marks, CurrentItem, true);
      }
    } else {
      ended = ApplyKey(list, marks, UpperKey(k));
    }
  }

  EndKey = k;
  for (int i = 0; i <= kMaxItems; ++i)
    PickMarks[i] = marks[i];
  ChosenItem = CurrentItem;
}

}  // namespace menu
