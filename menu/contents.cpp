// menu/contents.cpp - the contents screen: the menu of section titles and the sections read from
// it.
//
// The whole screen is painted again at every showing, because the viewer has covered it;
// ChosenItem and MenuTop carry the highlight and the scroll position from one showing to the
// next.
#include "menu/contents.hpp"

#include "document/document.hpp"
#include "kit/console.hpp"
#include "kit/kit.hpp"
#include "kit/screen.hpp"
#include "kit/strings.hpp"
#include "menu/pick_list.hpp"
#include "platform/platform.hpp"
#include "viewer/viewer.hpp"

namespace menu {

uint8_t MenuTop = 1;

namespace {

uint8_t* MenuItems = nullptr;

// Slot i (1 to 250) of MenuItems.
uint8_t* MenuSlot(int i) {
  return MenuItems + (kMenuItemCapacity + 1) * (i - 1);
}

void SetSlot(int i, platform::TextView title) {
  uint8_t* slot = MenuSlot(i);
  const int n = title.length < kMenuItemCapacity ? title.length : kMenuItemCapacity;
  slot[0] = static_cast<uint8_t>(n);
  for (int k = 0; k < n; ++k)
    slot[1 + k] = title[k];
}

// The sections the menu lists: the document's count, held to the slots there are.
int MenuCount() {
  return startup::SectionCount < kMenuSlots ? startup::SectionCount : kMenuSlots;
}

void PaintScreen() {
  const platform::ColorPair backdrop = startup::BackdropColors;
  const platform::ColorPair title = startup::TitleColors;
  platform::SetTextBackground(backdrop.bg);
  platform::ClearScreen();
  // The hint stands on the screen's last row, 25, or 24 on a screen of 24 rows.
  const int rows = platform::ScreenRows();
  platform::FillArea(1, 1, platform::kColumns, rows, backdrop.fg, backdrop.bg,
                     startup::BackdropChar);
  platform::FillFrame(1, 1, platform::kColumns, 3, 15, 0, platform::kFrameDouble);
  platform::WriteAt(2, 2, title.fg, title.bg,
                    platform::PadCenter(startup::DocumentTitle, platform::kColumns - 2, ' '));
  platform::WriteCentered(1, platform::kColumns, rows, title.fg, title.bg, kHintLine);
}

void ShowChosenSection() {
  startup::MakeSectionCurrent(ChosenItem);
  startup::ReadSectionBlock();
  viewer::ShowSection();
  startup::ReleaseCurrentSection();
}

}  // namespace

void ContentsScreen(int first_section) {
  platform::CursorOff();

  // The items take only the slots there are titles for, so that the section table and the
  // items fit beside the rest of the program's data in one small segment.
  const int count = MenuCount();
  const uint32_t items_size = uint32_t(count) * (kMenuItemCapacity + 1);
  // Every slot is filled below, and an item is read only as far as its length byte says.
  MenuItems = static_cast<uint8_t*>(platform::AllocateBlock(items_size));
  for (int i = 1; i <= count; ++i) {
    const uint8_t* record = startup::SectionRecordAt(i);
    SetSlot(i, record != nullptr ? startup::SectionTitle(record) : platform::TextView());
  }

  ChosenItem = 1;
  MenuTop = 1;
  if (first_section >= 1 && first_section <= count) {
    ChosenItem = static_cast<uint8_t>(first_section);
    // The box scrolled just far enough for the title to show, as Down keys would leave it.
    const int rows = PickListSettings.BoxRows != 0 ? PickListSettings.BoxRows : 10;
    if (first_section > rows) MenuTop = static_cast<uint8_t>(first_section - rows + 1);
    ShowChosenSection();
  }
  for (;;) {
    PaintScreen();
    PickList(MenuItems, kMenuItemCapacity, static_cast<uint8_t>(count), ChosenItem, MenuTop);
    MenuTop = TopItem;
    // Marks are of no use here: Space flips one during the first showing only.
    PickListSettings.AllowToggle = false;
    if (EndKey == platform::key::kEsc || EndKey == platform::key::kRightButton) break;
    // The screen changed its size: painted again for it, with nothing chosen.
    if (EndKey == platform::key::kScreenChanged) continue;

    ShowChosenSection();
  }

  platform::ReleaseBlock(MenuItems);
  MenuItems = nullptr;
}

}  // namespace menu
