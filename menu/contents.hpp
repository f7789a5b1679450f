// menu/contents.hpp - the contents screen of a document of two or more sections.
#pragma once

#include <cstdint>

#include "format/format.hpp"
#include "kit/text.hpp"

namespace menu {

// The pick list's items: one slot of 41 bytes (a length byte and up to 40 characters) for each
// section title.
constexpr int kMenuSlots = format::kMaxSections;
constexpr int kMenuItemCapacity = format::kSectionTitleCapacity;
constexpr uint32_t kMenuItemsSize = uint32_t{kMenuSlots} * (kMenuItemCapacity + 1);  // 10250

// " ↑↓ to scroll.  Enter to Choose.  Esc to Quit. " in code page 437.
constexpr char kHintLine[] = " \x18\x19 to scroll.  Enter to Choose.  Esc to Quit. ";

// The pick list's TopItem as it stood when the menu last returned; 1 at the start.
extern uint8_t MenuTop;

// Shows the contents menu and the sections chosen from it until the reader leaves the menu
// with Esc or the right mouse button. With first_section (1 to SectionCount) that section is
// shown before the menu, which then comes up on its title, as if it had been chosen there.
void ContentsScreen(int first_section = 0);

}  // namespace menu
