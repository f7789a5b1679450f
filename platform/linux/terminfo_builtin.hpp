// platform/linux/terminfo_builtin.hpp - built-in descriptions of the common terminals, used
// where no terminfo file describes $TERM (a machine without a terminfo database, an empty root).
#pragma once

#include <cstddef>

namespace platform::terminal {

// One description: its capabilities one after another, each ended by a 0 byte, in the source
// form of terminfo without escapes: "am" (a flag), "cols#80" (a number), "cup=..." (a string).
struct BuiltinTerminal {
  const char* name;
  const char* capabilities;
  size_t length;
};

extern const BuiltinTerminal kBuiltinTerminals[];
extern const int kBuiltinTerminalCount;

}  // namespace platform::terminal
