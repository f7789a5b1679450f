// fuzz/terminfo_fuzz.cpp - arbitrary bytes as a compiled terminfo entry, and arbitrary
// parameterised strings through the expansion.
//
// A user's ~/.terminfo or $TERMINFO may hold anything. Properties: loading never reads outside
// the bytes (the sanitizers watch); every string capability the entry yields is ended inside
// them; numbers are -1 or more; and every string, the entry's own or the input itself, expands
// to a text that ends within the expansion's buffer, or to null.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/linux/terminfo.hpp"

namespace {

using namespace platform::terminal;

constexpr const char* kNames[] = {"am",    "bce",   "xenl",  "cols",  "lines", "colors", "cup",
                                  "csr",   "setaf", "setab", "sgr",   "sgr0",  "smcup",  "kmous",
                                  "indn",  "ech",   "civis", "cnorm", "AX",    "XT",     "Tc",
                                  "Smulx", "kUP5",  "u6",    "box1",  "OTbs",  "RGB",    "E3"};

void Expand(const char* capability) {
  for (const int a : {0, 1, 23, 255, -7}) {
    const char* text = TerminfoExpand(capability, a, 79);
    if (text != nullptr && std::strlen(text) >= 2048) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (LoadTerminfoData(data, size)) {
    for (const char* name : kNames) {
      (void)TerminfoFlag(name);
      if (TerminfoNumber(name) < -1) std::abort();
      if (const char* value = TerminfoString(name)) Expand(value);
    }
  }
  // The input itself as a capability string.
  static char text[4096];
  const size_t n = size < sizeof text - 1 ? size : sizeof text - 1;
  std::memcpy(text, data, n);
  text[n] = 0;
  Expand(text);
  return 0;
}
