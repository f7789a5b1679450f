// menu/pick_list.cpp - placeholder until the pick list lands.
#include "menu/pick_list.hpp"

namespace menu {

void ResetPickListSettings() {}

}  // namespace menu
