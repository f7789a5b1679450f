// platform/linux/terminal_family.hpp - the built-in description nearest to a terminal type the
// machine does not describe, for the families of terminals that all speak xterm's language.
#pragma once

namespace platform::terminal {

// The name of the built-in description that stands in for term: for a name beginning "xterm-"
// or containing "256color", "kitty", "alacritty", "foot", "wezterm", "ghostty", "konsole",
// "gnome", "vte" or "rxvt", the nearest of the family; null for any other name (a terminal
// whose language is not known is not guessed at).
const char* NearestBuiltinTerminal(const char* term);

}  // namespace platform::terminal
