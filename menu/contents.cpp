// menu/contents.cpp - placeholder until the contents screen lands.
#include "menu/contents.hpp"

namespace menu {

void ContentsScreen() {}

}  // namespace menu
