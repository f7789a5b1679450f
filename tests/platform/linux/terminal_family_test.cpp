// tests/platform/linux/terminal_family_test.cpp - the built-in description that stands in for
// a terminal type the machine does not describe.
#include "platform/linux/terminal_family.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/linux/terminfo_builtin.hpp"

namespace {

using platform::terminal::NearestBuiltinTerminal;

struct FamilyCase {
  const char* term;
  const char* nearest;  // null: no stand-in
};

// Several rows fit two families and fix which wins: "xterm-kitty-nightly" also begins with
// "xterm-" but must give xterm-kitty, and "screen.xterm-256color" must give screen-256color.
constexpr FamilyCase kFamilyCases[] = {
    {"xterm-nonesuch", "xterm-256color"},
    {"xterm-ghostty", "xterm-256color"},
    {"wezterm", "xterm-256color"},
    {"konsole-direct", "xterm-256color"},
    {"gnome-256color", "xterm-256color"},
    {"vte-direct", "xterm-256color"},
    {"my-256color", "xterm-256color"},
    {"screen.xterm-256color", "screen-256color"},
    {"tmux-new-256color", "tmux-256color"},
    {"kitty", "xterm-kitty"},
    {"xterm-kitty-nightly", "xterm-kitty"},
    {"alacritty-direct", "alacritty"},
    {"foot-extra", "foot"},
    {"rxvt-unicode", "rxvt-unicode-256color"},
    {"urxvt-88color", "rxvt-unicode-256color"},
    // Not of these families: nothing is guessed.
    {"xterm", nullptr},  // "xterm-" begins the family's names; xterm itself is built in
    {"nonesuch", nullptr},
    {"vt52", nullptr},
    {"dumb", nullptr},
    {"screen", nullptr},
    {"", nullptr},
};

TEST(NearestBuiltinTerminal, FamiliesTakeTheirNearestDescription) {
  for (const FamilyCase& c : kFamilyCases) {
    SCOPED_TRACE(c.term);
    const char* got = NearestBuiltinTerminal(c.term);
    if (c.nearest == nullptr) {
      EXPECT_EQ(got, nullptr);
    } else {
      // A null here ends the whole test, so later rows go unchecked.
      ASSERT_NE(got, nullptr);
      EXPECT_STREQ(got, c.nearest);
    }
  }
  EXPECT_EQ(NearestBuiltinTerminal(nullptr), nullptr);
}

TEST(NearestBuiltinTerminal, EveryStandInIsBuiltIn) {
  for (const FamilyCase& c : kFamilyCases) {
    // Must come before the search, since strcmp may not be given null.
    if (c.nearest == nullptr) continue;
    bool found = false;
    // Once found is true, the || skips the remaining comparisons.
    for (int i = 0; i < platform::terminal::kBuiltinTerminalCount; ++i)
      found = found || std::strcmp(platform::terminal::kBuiltinTerminals[i].name, c.nearest) == 0;
    EXPECT_TRUE(found) << c.nearest;
  }
}

}  // namespace
