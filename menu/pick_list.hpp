// menu/pick_list.hpp - the pick list: a framed, scrolling list box with its settings record.
//
// The list draws straight onto the screen and keeps its outcome in the globals below; how it
// looks and which keys it obeys come from the one settings record PickListSettings.
#pragma once

#include <cstdint>

#include "kit/kit.hpp"
#include "kit/text.hpp"

namespace menu {

// A set of key codes, one bit for each of the 256 codes.
struct KeySet {
  uint8_t bits[32] = {};

  constexpr void Add(platform::KeyCode key) {
    bits[key >> 3] = static_cast<uint8_t>(bits[key >> 3] | (1u << (key & 7)));
  }
  constexpr void Remove(platform::KeyCode key) {
    bits[key >> 3] = static_cast<uint8_t>(bits[key >> 3] & ~(1u << (key & 7)));
  }
  constexpr bool Contains(platform::KeyCode key) const {
    return (bits[key >> 3] & (1u << (key & 7))) != 0;
  }
  constexpr void Clear() {
    for (uint8_t& b : bits)
      b = 0;
  }
};

// Called with every key the list reads, before the key has any effect; it may replace *key.
using KeyHookProc = void (*)(platform::KeyCode* key, uint8_t current_item);

// The settings of every pick list; fields that a caller changes keep their values from call to
// call.
struct PickListSettingsRecord {
  uint8_t BoxColumn;  // 0: centred; else the column of the left or right frame
  uint8_t BoxRow;     // row of the top frame line; 0 stands for 7
  bool ColumnIsLeft;  // BoxColumn places the left frame (true) or the right one
  uint8_t BoxRows;    // item rows wanted; 0 stands for 10
  uint8_t BoxWidth;   // characters of item text per row; 0: the longest item plus 1
  bool AllowEsc;      // Esc and the right mouse button end the list
  uint8_t BoxFrameStyle;
  uint8_t FrameFg;
  uint8_t FrameBg;
  uint8_t LetterFg;  // the highlight letter on rows not highlighted
  uint8_t NormalBg;
  uint8_t NormalFg;
  uint8_t HighlightFg;
  uint8_t HighlightBg;
  uint8_t LeftMarker;
  uint8_t RightMarker;
  uint8_t PickMarkChar;
  bool AllowToggle;  // keys of ToggleKeys flip the current item's mark
  KeySet ExitKeys;
  KeySet ToggleKeys;
  KeyHookProc KeyHook;
};

constexpr int kMaxItems = 255;
// The most characters of an item that the list reads.
constexpr int kItemReadMax = 80;

constexpr uint8_t kLeftMarkerChar = 16;   // ►
constexpr uint8_t kRightMarkerChar = 17;  // ◄
constexpr uint8_t kUpArrowChar = 24;      // ↑
constexpr uint8_t kDownArrowChar = 25;    // ↓
constexpr uint8_t kPickMarkChar = 251;    // √

extern PickListSettingsRecord PickListSettings;

// The outcome of the last call; entries 1 to 255 of PickMarks are used.
extern bool PickMarks[kMaxItems + 1];
extern platform::KeyCode EndKey;
extern uint8_t ChosenItem;
// The item on the first item row and the highlighted item, kept up to date while a list runs.
extern uint8_t TopItem;
extern uint8_t CurrentItem;

// Gives every field of PickListSettings its default for the display the kit found, and sets
// TopItem and CurrentItem to 1.
void ResetPickListSettings();

// Item i (from 1) of a caller's array of slots of capacity + 1 bytes, each a length byte and
// up to capacity characters; at most the first 80 characters are taken. The slot's offset is
// computed in 16 bits, so the whole array must lie within 64 KB.
platform::TextView ItemAt(const uint8_t* items, uint8_t capacity, int i);

// Shows item_count items, runs the key loop until a key ends the list, and leaves the outcome
// in EndKey, ChosenItem, PickMarks, TopItem and CurrentItem. The box stays on the screen.
void PickList(const uint8_t* items, uint8_t item_capacity, uint8_t item_count, uint8_t current_item,
              uint8_t top_item);

}  // namespace menu
