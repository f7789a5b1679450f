// platform/linux/terminal_family.cpp - the nearest built-in description for an unknown TERM.
//
// Terminal emulators name themselves after their own program (xterm-ghostty, wezterm,
// foot-extra) and ship their terminfo file with it, so a login to a machine without that file
// would find nothing. Every one of these families takes xterm's sequences; the nearest built-in
// keeps what a family has of its own (rxvt's keys, screen's and tmux's 256 colours).
#include "platform/linux/terminal_family.hpp"

#include <cstring>

namespace platform::terminal {

namespace {

bool Contains(const char* text, const char* part) {
  return std::strstr(text, part) != nullptr;
}

bool BeginsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

const char* NearestBuiltinTerminal(const char* term) {
  if (term == nullptr) return nullptr;
  // Families with a built-in description of their own come first, in the order that settles a
  // name of two ("rxvt-kitty" is no such name; "foot" inside "xterm-foot" is).
  struct Family {
    const char* part;
    const char* builtin;
  };
  static constexpr Family kOwn[] = {
      {"kitty", "xterm-kitty"},
      {"alacritty", "alacritty"},
      {"foot", "foot"},
      {"rxvt", "rxvt-unicode-256color"},
  };
  for (const Family& f : kOwn)
    if (Contains(term, f.part)) return f.builtin;
  const bool xterm_like = BeginsWith(term, "xterm-") || Contains(term, "256color") ||
                          Contains(term, "wezterm") || Contains(term, "ghostty") ||
                          Contains(term, "konsole") || Contains(term, "gnome") ||
                          Contains(term, "vte");
  if (!xterm_like) return nullptr;
  if (BeginsWith(term, "screen")) return "screen-256color";
  if (BeginsWith(term, "tmux")) return "tmux-256color";
  return "xterm-256color";
}

}  // namespace platform::terminal
