// platform/terminal/terminfo.cpp - the few libtinfo calls the backend makes.
//
// Descriptions of old terminals carry padding ("$<5>", a delay for hardware of the time) that
// only tputs understands; the backend writes capabilities itself, so the padding is taken out
// here, once, and never reaches the terminal as text.
#include "platform/terminal/terminfo.hpp"

#include <term.h>

#include <cstddef>

namespace platform::terminal {

namespace {

char stripped_[16384];
size_t stripped_used_ = 0;
char expanded_[2048];
// Each capability is stripped once, however often it is asked for.
struct Stripped {
  const char* original;
  const char* stripped;
};
Stripped cache_[128];
int cached_ = 0;

bool HasPadding(const char* s) {
  for (; *s != 0; ++s)
    if (s[0] == '$' && s[1] == '<') return true;
  return false;
}

// Copies s without its padding into out (room bytes); false when it does not fit.
bool StripPadding(const char* s, char* out, size_t room) {
  size_t n = 0;
  while (*s != 0) {
    if (s[0] == '$' && s[1] == '<') {
      const char* end = s + 2;
      while (*end != 0 && *end != '>')
        ++end;
      if (*end == '>') {
        s = end + 1;
        continue;
      }
    }
    if (n + 1 >= room) return false;
    out[n++] = *s++;
  }
  out[n] = 0;
  return true;
}

}  // namespace

bool LoadTerminfo(int fd) {
  int error = 0;
  stripped_used_ = 0;
  cached_ = 0;
  return setupterm(nullptr, fd, &error) == 0;
}

bool LoadTerminfoNamed(const char* name) {
  int error = 0;
  stripped_used_ = 0;
  cached_ = 0;
  // A description loaded before is let go: its strings are no longer valid.
  if (cur_term != nullptr) del_curterm(cur_term);
  return setupterm(name, -1, &error) == 0;
}

const char* TerminfoString(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
  if (!HasPadding(value)) return value;
  for (int i = 0; i < cached_; ++i)
    if (cache_[i].original == value) return cache_[i].stripped;
  char* out = stripped_ + stripped_used_;
  size_t room = sizeof stripped_ - stripped_used_;
  if (!StripPadding(value, out, room)) return nullptr;
  size_t length = 0;
  while (out[length] != 0)
    ++length;
  stripped_used_ += length + 1;
  if (cached_ < static_cast<int>(sizeof cache_ / sizeof cache_[0]))
    cache_[cached_++] = {value, out};
  return out;
}

int TerminfoNumber(const char* name) {
  const int value = tigetnum(name);
  return value >= 0 ? value : -1;
}

bool TerminfoFlag(const char* name) {
  return tigetflag(name) > 0;
}

const char* TerminfoExpand(const char* capability, int a, int b) {
  if (capability == nullptr) return nullptr;
  const char* value = tiparm(capability, a, b);
  if (value == nullptr || !HasPadding(value)) return value;
  return StripPadding(value, expanded_, sizeof expanded_) ? expanded_ : nullptr;
}

}  // namespace platform::terminal
