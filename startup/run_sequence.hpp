// startup/run_sequence.hpp - the program from entry to exit.
#pragma once

#include <cstdint>

namespace startup {

// The largest free block must hold this much, or the program refuses to start.
constexpr uint32_t kMinimumFreeBlock = 63000;
// The exit code when memory is short and there is no screen to say so on (ENOMEM's number).
constexpr int kShortMemoryExit = 12;

// Sets up the console, the printer device, the kit and the pick list's settings, fixes
// DocumentOffset and runs RunSequence; the program then ends with exit code 0. The options of
// startup/arguments.hpp are obeyed, and when standard output is no screen (a file, a pipe) the
// document writes its text there instead of taking the screen over (RunTextSequence).
[[noreturn]] void StartProgram(int argc, const char* const* argv);

// Checks the program's own file and free memory, shows the document (its one section, or the
// contents menu of several) and leaves the screen clean. first_section, when not 0, is shown
// first (a one-section document has only section 1).
void RunSequence(int first_section = 0);

// As RunSequence, without a screen: the self-check (a failure ends the program with a message),
// the memory test, then the document's text (or the help) on standard output.
void RunTextSequence(int only_section, bool help);

}  // namespace startup
