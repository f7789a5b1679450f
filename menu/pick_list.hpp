// menu/pick_list.hpp - the pick list: a framed, scrolling list box with its settings record.
#pragma once

namespace menu {

// Gives every field of PickListSettings its default for the display the kit found.
void ResetPickListSettings();

}  // namespace menu
