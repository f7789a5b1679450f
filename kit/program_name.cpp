// kit/program_name.cpp - the name the program was run by, for its messages.
//
// A document is renamed at will ("manual", "notes"), so its messages name it as the reader
// called it rather than after the viewer it was built from.
#include "kit/program_name.hpp"

#include "platform/platform.hpp"

namespace platform {

namespace {

constexpr int kNameMax = 255;
char name_[kNameMax + 1] = "";
bool given_ = false;

// The part after the last "/", "\" or ":" (a DOS path may hold all three), cut to the buffer.
void TakeFileName(const char* path) {
  const char* start = path;
  for (const char* p = path; *p != 0; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') start = p + 1;
  int n = 0;
  while (n < kNameMax && start[n] != 0) {
    name_[n] = start[n];
    ++n;
  }
  name_[n] = 0;
}

}  // namespace

void SetProgramName(const char* argument0) {
  given_ = false;
  if (argument0 == nullptr) return;
  TakeFileName(argument0);
  given_ = name_[0] != 0;
}

const char* ProgramName() {
  if (!given_) TakeFileName(ProgramPath());
  return name_;
}

}  // namespace platform
