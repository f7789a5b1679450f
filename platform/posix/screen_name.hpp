// platform/posix/screen_name.hpp - a file name in UTF-8, as Linux names files, in the screen's
// characters: the program's name on its screens (ScreenProgramName), for the terminal and
// headless backends.
#pragma once

namespace platform::posix {

// Writes name into out (capacity bytes, a terminating 0 included) as code page 437: each
// character that code page 437 holds becomes its byte, any other, a byte that is no UTF-8 and a
// control code "?".
void Utf8NameToCp437(const char* name, char* out, int capacity);

}  // namespace platform::posix
