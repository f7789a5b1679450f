// platform/terminal/terminfo.cpp - the few libtinfo calls the backend makes.
#include "platform/terminal/terminfo.hpp"

#include <term.h>

namespace platform::terminal {

bool LoadTerminfo(int fd) {
  int error = 0;
  return setupterm(nullptr, fd, &error) == 0;
}

const char* TerminfoString(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

int TerminfoNumber(const char* name) {
  const int value = tigetnum(name);
  return value >= 0 ? value : -1;
}

bool TerminfoFlag(const char* name) {
  return tigetflag(name) > 0;
}

const char* TerminfoExpand(const char* capability, int a, int b) {
  return capability != nullptr ? tiparm(capability, a, b) : nullptr;
}

}  // namespace platform::terminal
