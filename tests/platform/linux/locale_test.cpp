// tests/platform/linux/locale_test.cpp - whether the terminal takes UTF-8, from the locale the
// environment names.
#include "platform/linux/locale.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Both tests run a table of inputs against one function each: LocaleTakesUtf8 judges a locale
// string, CharacterLocale picks that string from the environment. A locale naming no codeset, or
// no locale at all, counts as UTF-8; a named codeset must match whole, whatever its letter case or
// separator, with an @modifier left out of account.
struct LocaleCase {
  const char* locale;
  bool utf8;
};

TEST(LocaleTakesUtf8, CodesetsNamedAndNot) {
  const LocaleCase cases[] = {
      {nullptr, true},
      {"C", true},
      {"POSIX", true},
      {"en_US", true},
      {"C.UTF-8", true},
      {"en_US.utf8", true},
      {"de_DE.UTF-8@euro", true},
      {"sr_RS.Utf_8@latin", true},
      {"de_DE.ISO-8859-1", false},
      {"ru_RU.KOI8-R", false},
      {"fr_FR.ISO-8859-15@euro", false},
      {"ja_JP.eucJP", false},
      {"xx.UTF-8-and-more", false},
      {"C.", false},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.locale != nullptr ? c.locale : "(none)");
    EXPECT_EQ(platform::terminal::LocaleTakesUtf8(c.locale), c.utf8);
  }
}

// An empty value counts as unset, so the second row passes over LC_ALL and gives LC_CTYPE.
TEST(CharacterLocale, LcAllThenLcCtypeThenLang) {
  struct Env {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    const char* expected;
  };
  const Env cases[] = {
      {"C.UTF-8", "de_DE.ISO-8859-1", "ru_RU.KOI8-R", "C.UTF-8"},
      {"", "de_DE.ISO-8859-1", "ru_RU.KOI8-R", "de_DE.ISO-8859-1"},
      {nullptr, "", "ru_RU.KOI8-R", "ru_RU.KOI8-R"},
      {nullptr, nullptr, nullptr, nullptr},
  };
  for (const Env& e : cases) {
    const char* values[] = {e.lc_all, e.lc_ctype, e.lang};
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    // All three variables are set or removed for each row, so a value left by the row before
    // cannot decide the result.
    for (int i = 0; i < 3; ++i) {
      if (values[i] == nullptr)
        unsetenv(names[i]);
      else
        setenv(names[i], values[i], 1);
    }
    const char* got = platform::terminal::CharacterLocale();
    if (e.expected == nullptr)
      EXPECT_EQ(got, nullptr);
    else
      EXPECT_STREQ(got, e.expected);
  }
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  unsetenv("LANG");
}

}  // namespace
