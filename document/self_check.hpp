// document/self_check.hpp - the self-verification test of the program's own file.
#pragma once

#include "kit/text.hpp"

namespace startup {

constexpr int kShownNameMax = 8;

// Sums bytes 0 to 511 and the 512 bytes that end one byte before the 4-byte trailer, and
// compares the sum with the trailer (least significant byte first). Returns only when they
// agree, with the screen cleared in NormalColors and the cursor shown; a file that fails ends
// the program on the FailureScreen (exit code 0). An I/O failure ends the program at once with
// the error's number. quiet: no progress window. Without on_screen (the document writes its
// text instead of showing it) a file that fails ends the program with a message on standard
// error and kSelfCheckFailedExit, so that nothing of a damaged document is taken for sound.
void SelfCheck(const char* program_path, bool quiet, bool on_screen = true);

// The exit code of a failed check when there is no screen to show the warning on.
constexpr int kSelfCheckFailedExit = 202;

// The warning screen for a file that failed the check; ends the program with exit code 0.
[[noreturn]] void FailureScreen(platform::TextView name);

// The name part of a path as the check shows it: no directory, no extension, at most 8
// characters.
platform::Text<kShownNameMax> ShownName(const char* path);

}  // namespace startup
