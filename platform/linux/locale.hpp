// platform/linux/locale.hpp - whether the terminal takes UTF-8, from the environment alone.
//
// The C library's own locale is never asked: a static stub may run where the library's locale
// files are missing (an empty root, a small container), and the glyphs must come out right there
// all the same.
#pragma once

namespace platform::terminal {

// The locale the environment names for characters, as a C library reads it: LC_ALL, else
// LC_CTYPE, else LANG, the first that is set and not empty; null when none is.
const char* CharacterLocale();

// Whether a terminal in that locale (null: none named) takes UTF-8. Only a codeset named in it
// other than UTF-8 ("de_DE.ISO-8859-1", "ru_RU.KOI8-R@x") says no: no locale, "C", "POSIX" and
// a name without a codeset run as UTF-8, as every terminal of today does.
bool LocaleTakesUtf8(const char* locale);

}  // namespace platform::terminal
