// startup/run_sequence.hpp - the program from entry to exit.
#pragma once

#include <cstdint>

namespace startup {

// The largest free block must hold this much, or the program refuses to start.
constexpr uint32_t kMinimumFreeBlock = 63000;

// Sets up the console, the printer device, the kit and the pick list's settings, fixes
// DocumentOffset and runs RunSequence; the program then ends with exit code 0.
[[noreturn]] void StartProgram();

// Checks the program's own file and free memory, shows the document (its one section, or the
// contents menu of several) and leaves the screen clean.
void RunSequence();

}  // namespace startup
