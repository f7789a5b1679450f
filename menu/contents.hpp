// menu/contents.hpp - the contents screen of a document of two or more sections.
#pragma once

namespace menu {

// Shows the contents menu and the sections chosen from it until the reader leaves the menu.
void ContentsScreen();

}  // namespace menu
