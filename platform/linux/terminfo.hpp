// platform/linux/terminfo.hpp - the terminal's description: the compiled terminfo file of
// $TERM, read by the backend itself, or a built-in description where the machine has none.
//
// The viewer stub is a static program and cannot link libtinfo; the format of the files (term(5),
// with the 32-bit numbers of ncurses 6) and the expansion of parameterised strings are done here.
#pragma once

namespace platform::terminal {

// Loads the description of $TERM; false when there is none, in a file or built in. fd is the
// terminal the description is for.
bool LoadTerminfo(int fd);
// Loads the description of the terminal type name: the first file found in $TERMINFO,
// ~/.terminfo, $TERMINFO_DIRS, /etc/terminfo, /lib/terminfo and /usr/share/terminfo (in the
// letter or the hex folder of its first character), else the built-in one of that name, whatever
// $TERM says (the tests load each terminal they model). The strings of the description loaded
// before are no longer valid.
bool LoadTerminfoNamed(const char* name);
// The same with other folders in place of the system's three (the user's still come first).
bool LoadTerminfoIn(const char* name, const char* const folders[], int folder_count);
// Loads a compiled entry from its bytes (as a file of the database holds them); false for bytes
// that are not one.
bool LoadTerminfoData(const unsigned char* data, unsigned long size);
// Where the loaded description came from: a file's path or "built-in".
const char* TerminfoSource();
// A string capability, or null where the description has none.
const char* TerminfoString(const char* name);
// A number capability, or -1.
int TerminfoNumber(const char* name);
bool TerminfoFlag(const char* name);
// A parameterised string with its parameters put in (in a buffer of the backend's, valid until
// the next call); null for a null capability.
const char* TerminfoExpand(const char* capability, int a, int b = 0);

}  // namespace platform::terminal
