// platform/terminal/terminfo.hpp - the terminal's description read from terminfo (libtinfo).
//
// term.h defines a macro for every capability name ("lines", "columns", ...), so only
// terminfo.cpp includes it; the rest of the backend asks through these calls.
#pragma once

namespace platform::terminal {

// Loads the description of $TERM for the terminal on fd; false when there is none.
bool LoadTerminfo(int fd);
// Loads the description of the named terminal type, whatever $TERM says (the tests load each
// terminal they model); false when there is none. The strings of the description loaded before
// are no longer valid.
bool LoadTerminfoNamed(const char* name);
// A string capability, or null where the description has none.
const char* TerminfoString(const char* name);
// A number capability, or -1.
int TerminfoNumber(const char* name);
bool TerminfoFlag(const char* name);
// A parameterised string with its parameters put in (in a buffer of the library's, valid until
// the next call); null for a null capability.
const char* TerminfoExpand(const char* capability, int a, int b = 0);

}  // namespace platform::terminal
