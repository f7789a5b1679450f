// platform/linux/locale.cpp - whether the terminal takes UTF-8, from the environment alone.
#include "platform/linux/locale.hpp"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform::terminal {

const char* CharacterLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != 0) return value;
  }
  return nullptr;
}

bool LocaleTakesUtf8(const char* locale) {
  if (locale == nullptr) return true;
  const char* codeset = std::strchr(locale, '.');
  if (codeset == nullptr) return true;
  ++codeset;
  // The codeset runs to a modifier ("@euro") or the end; its case and a hyphen do not count.
  char plain[8];
  int n = 0;
  for (const char* c = codeset; *c != 0 && *c != '@'; ++c) {
    if (*c == '-' || *c == '_') continue;
    if (n == static_cast<int>(sizeof plain) - 1) return false;
    plain[n++] = static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
  }
  plain[n] = 0;
  return std::strcmp(plain, "utf8") == 0;
}

}  // namespace platform::terminal
