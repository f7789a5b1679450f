// startup/run_sequence.hpp - the program from entry to exit.
#pragma once

#include <cstdint>

#include "format/format.hpp"

namespace startup {

// What an allocator may add to each block it hands out: DOS rounds a block up to 16-byte
// paragraphs and heads it with a paragraph of its own.
constexpr uint32_t kBlockOverhead = 32;
// The largest free block must hold this much, or the program refuses to start: a section's block
// and the LineTable are held together while the block is decoded, and a build whose data lives
// in one small segment takes both from the free memory as far blocks. The test must cover them,
// or a reader with too little memory would see the program stop in the middle with an error
// instead of the message.
constexpr uint32_t kNeededForSection =
    format::kSectionBlockSize + format::kLineTableSize + 2 * kBlockOverhead;
constexpr uint32_t kMinimumFreeBlock = kNeededForSection > 63000 ? kNeededForSection : 63000;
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
