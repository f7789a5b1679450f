// menu/pick_list.cpp - the pick list's geometry, drawing and key loop.
//
// Screen writes are kept to what changes: a move within the shown rows redraws the row left
// and the row entered, a flipped mark only the current row, and the whole list is redrawn only
// when the first shown item changes (and on Home and End). The frame is drawn once per call.
#include "menu/pick_list.hpp"

#include "platform/kit.hpp"
#include "platform/screen.hpp"
#include "platform/strings.hpp"
#include "platform/text.hpp"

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

// What one call keeps for its own duration.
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
  bool Marks[kMaxItems + 1] = {};
};

ListCall call = {};

platform::TextView Item(int i) {
  return ItemAt(call.Items, call.ItemCapacity, i);
}

void SetCurrent(int i) {
  CurrentItem = static_cast<uint8_t>(i);
}
void SetTop(int i) {
  TopItem = static_cast<uint8_t>(i);
}

void WorkOutGeometry() {
  const PickListSettingsRecord& s = PickListSettings;
  if (s.BoxWidth != 0) {
    call.TextWidth = s.BoxWidth;
  } else {
    int longest = 0;
    for (int i = 1; i <= call.ItemCount; ++i) {
      int length = Item(i).length;
      if (length > longest) longest = length;
    }
    call.TextWidth = longest + 1;
  }
  // A box wider than the screen would wrap its rows into the next ones; it is held to the
  // screen's width instead, the items cut to fit.
  if (call.TextWidth > kMaxTextWidth) call.TextWidth = kMaxTextWidth;
  const int width = call.TextWidth + 6;

  call.Rows = s.BoxRows != 0 ? s.BoxRows : 10;
  if (call.Rows > call.ItemCount) call.Rows = call.ItemCount;

  if (s.BoxColumn == 0) {
    call.FrameLeft = (platform::kColumns - width) / 2;
    call.FrameRight = call.FrameLeft + width - 1;
  } else if (s.ColumnIsLeft) {
    call.FrameLeft = s.BoxColumn;
    call.FrameRight = call.FrameLeft + width - 1;
  } else {
    call.FrameRight = s.BoxColumn;
    call.FrameLeft = call.FrameRight - (width - 1);
  }

  const int screen_rows = platform::ScreenRows();
  call.FrameTop = s.BoxRow != 0 ? s.BoxRow : 7;
  // A top frame on one of the last two rows would leave no item row; it moves up to keep one.
  if (call.FrameTop > screen_rows - 2) call.FrameTop = screen_rows - 2;
  if (call.FrameTop + call.Rows + 1 > screen_rows) {
    call.FrameBottom = screen_rows;
    call.Rows = screen_rows - call.FrameTop - 1;
  } else {
    call.FrameBottom = call.FrameTop + call.Rows + 1;
  }
  call.Scrolls = call.Rows < call.ItemCount;
}

void DrawBox() {
  const PickListSettingsRecord& s = PickListSettings;
  platform::DrawFrame(call.FrameLeft, call.FrameTop, call.FrameRight, call.FrameBottom, s.FrameFg,
                      s.FrameBg, s.BoxFrameStyle);
  platform::ClearArea(call.FrameLeft + 1, call.FrameTop + 1, call.FrameRight - 1,
                      call.FrameBottom - 1, s.NormalFg, s.NormalBg);
}

void DrawItem(int i, bool highlighted) {
  const PickListSettingsRecord& s = PickListSettings;
  const int row = call.FrameTop + 1 + i - TopItem;
  const uint8_t mark = call.Marks[i] ? s.PickMarkChar : ' ';
  const platform::TextView item = Item(i);
  const platform::String padded = platform::PadLeft(item, call.TextWidth, ' ');

  platform::String text;
  text.Append(highlighted ? s.LeftMarker : uint8_t{' '});
  text.Append(mark);
  text.Append(' ');
  text.Append(padded);
  text.Append(highlighted ? s.RightMarker : uint8_t{' '});
  if (highlighted) {
    platform::WriteAttr(call.FrameLeft + 1, row, platform::PackAttr(s.HighlightFg, s.HighlightBg),
                        text);
    return;
  }
  platform::WriteAttr(call.FrameLeft + 1, row, platform::PackAttr(s.NormalFg, s.NormalBg), text);

  // A letter beyond a narrow box's cut would land on the marker cell or the frame, so it is
  // drawn only where the item's text shows.
  const int position = platform::FirstCapitalPos(item);
  if (position > 0 && position <= call.TextWidth) {
    platform::Text<1> letter;
    letter.Append(item[position - 1]);
    platform::WriteAttr(call.FrameLeft + 3 + position, row,
                        platform::PackAttr(s.LetterFg, s.NormalBg), letter);
  }
}

void DrawScrollArrows() {
  if (!call.Scrolls) return;
  const PickListSettingsRecord& s = PickListSettings;
  const uint8_t attr = platform::PackAttr(s.FrameFg, s.FrameBg);
  const int first_row = call.FrameTop + 1;
  const int last_row = call.FrameBottom - 1;

  if (TopItem > 1) {
    platform::Text<1> up;
    up.Append(kUpArrowChar);
    platform::WriteAttr(call.FrameRight, first_row, attr, up);
  } else {
    platform::DrawVerticalBar(call.FrameRight, first_row, first_row, s.FrameFg, s.FrameBg,
                              s.BoxFrameStyle);
  }
  if (TopItem + call.Rows - 1 < call.ItemCount) {
    platform::Text<1> down;
    down.Append(kDownArrowChar);
    platform::WriteAttr(call.FrameRight, last_row, attr, down);
  } else {
    platform::DrawVerticalBar(call.FrameRight, last_row, last_row, s.FrameFg, s.FrameBg,
                              s.BoxFrameStyle);
  }
}

void DrawAllItems() {
  if (call.ItemCount == 0) return;
  for (int i = TopItem; i <= TopItem + call.Rows - 1; ++i)
    DrawItem(i, false);
  DrawItem(CurrentItem, true);
  DrawScrollArrows();
}

// Moves the highlight to the next item, after the current one and wrapping, whose highlight
// letter is the given capital; the current item itself is never the target.
void LetterJump(uint8_t letter) {
  int i = CurrentItem;
  for (;;) {
    i = i < call.ItemCount ? i + 1 : 1;
    if (i == CurrentItem) return;
    if (platform::FirstCapital(Item(i)) == letter) break;
  }
  if (TopItem <= i && i <= TopItem + call.Rows - 1) {
    DrawItem(CurrentItem, false);
    SetCurrent(i);
    DrawItem(CurrentItem, true);
    return;
  }
  SetCurrent(i);
  SetTop(i + call.Rows - 1 > call.ItemCount ? call.ItemCount - call.Rows + 1 : i);
  DrawAllItems();
}

KeyCode UpperKey(KeyCode k) {
  return k >= 'a' && k <= 'z' ? static_cast<KeyCode>(k - ('a' - 'A')) : k;
}

// Acts on one key of the key table; true when the key ends the list.
bool ApplyKey(KeyCode k) {
  if (k == key::kEsc || k == key::kRightButton) return PickListSettings.AllowEsc;
  if (call.ItemCount == 0) return false;

  const int count = call.ItemCount;
  const int rows = call.Rows;
  switch (k) {
    case key::kDown:
    case key::kMouseDown:
      DrawItem(CurrentItem, false);
      if (CurrentItem < count) {
        SetCurrent(CurrentItem + 1);
      } else if (k == key::kDown && !call.Scrolls) {
        SetCurrent(1);
      }
      if (CurrentItem > TopItem + rows - 1) {
        SetTop(TopItem + 1);
        DrawAllItems();
      } else {
        DrawItem(CurrentItem, true);
      }
      return false;

    case key::kUp:
    case key::kMouseUp:
      DrawItem(CurrentItem, false);
      if (CurrentItem > 1) {
        SetCurrent(CurrentItem - 1);
      } else if (k == key::kUp && !call.Scrolls) {
        SetCurrent(count);
      }
      if (CurrentItem < TopItem) {
        SetTop(TopItem - 1);
        DrawAllItems();
      } else {
        DrawItem(CurrentItem, true);
      }
      return false;

    case key::kHome:
      if (CurrentItem != 1) {
        SetCurrent(1);
        SetTop(1);
        DrawAllItems();
      }
      return false;

    case key::kEnd:
      if (CurrentItem != count) {
        SetCurrent(count);
        SetTop(count - rows + 1);
        DrawAllItems();
      }
      return false;

    case key::kPgUp:
      if (call.Scrolls) {
        if (CurrentItem > rows) {
          SetCurrent(CurrentItem - rows);
          SetTop(TopItem > rows ? TopItem - rows : 1);
        } else {
          SetCurrent(1);
          SetTop(1);
        }
        DrawAllItems();
      } else if (CurrentItem > 1) {
        DrawItem(CurrentItem, false);
        SetCurrent(1);
        DrawItem(CurrentItem, true);
      }
      return false;

    case key::kPgDn:
      if (call.Scrolls) {
        if (CurrentItem + rows <= count) {
          SetCurrent(CurrentItem + rows);
          SetTop(TopItem + 2 * rows - 1 > count ? count - rows + 1 : TopItem + rows);
        } else {
          SetCurrent(count);
          SetTop(count - rows + 1);
        }
        DrawAllItems();
      } else if (CurrentItem < count) {
        DrawItem(CurrentItem, false);
        SetCurrent(count);
        DrawItem(CurrentItem, true);
      }
      return false;

    default:
      if (k >= 'A' && k <= 'Z') LetterJump(k);
      return false;
  }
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
  call.Items = items;
  call.ItemCapacity = item_capacity;
  call.ItemCount = item_count;
  for (bool& mark : call.Marks)
    mark = false;

  WorkOutGeometry();
  DrawBox();
  DrawAllItems();

  const PickListSettingsRecord& s = PickListSettings;
  KeyCode k = 0;
  bool ended = false;
  while (!ended) {
    k = platform::GetKey();
    if (s.KeyHook != nullptr) s.KeyHook(&k, CurrentItem);
    if (s.ExitKeys.Contains(k)) {
      ended = true;
    } else if (k == 0) {
      // a key the hook took away
    } else if (s.ToggleKeys.Contains(k) && s.AllowToggle) {
      if (call.ItemCount > 0) {
        call.Marks[CurrentItem] = !call.Marks[CurrentItem];
        DrawItem(CurrentItem, true);
      }
    } else {
      ended = ApplyKey(UpperKey(k));
    }
  }

  EndKey = k;
  for (int i = 0; i <= kMaxItems; ++i)
    PickMarks[i] = call.Marks[i];
  ChosenItem = CurrentItem;
}

}  // namespace menu
