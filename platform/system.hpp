// platform/system.hpp - memory blocks, the program's own path and the ways out of the program.
#pragma once

#include <cstdint>

namespace platform {

// A fixed-size block from the heap. A request that cannot be met ends the program with an
// error exit (the run sequence tests memory once, at start).
void* AllocateBlock(uint32_t size);
void ReleaseBlock(void* block);
// The largest block that could be had now.
uint32_t LargestFreeBlock();

// A large block kept apart from the program's other data: a build whose data must fit in one
// small segment places it in memory of its own. It is reached only by copying bytes in and out
// (offsets and counts below 65536); a request that cannot be met ends the program as above.
struct FarBlock {
  uintptr_t id = 0;  // 0: no block
};
FarBlock AllocateFarBlock(uint32_t size);
void ReleaseFarBlock(FarBlock block);
void CopyToFar(FarBlock block, uint32_t offset, const void* bytes, uint32_t count);
void CopyFromFar(FarBlock block, uint32_t offset, void* bytes, uint32_t count);

// The full path of the running program's own file (not argument 0, which may be a bare name).
const char* ProgramPath();

// The name the program was run by: the file name of argument 0 (no folder), or of ProgramPath
// when argument 0 is missing or empty. Messages name the program by it.
void SetProgramName(const char* argument0);
const char* ProgramName();
// ProgramName as a message shows it: where the terminal takes control codes as commands, with
// them written as visible escapes (the name is whatever the file was called).
const char* ShownProgramName();
// ProgramName as the screen shows it, in code page 437: where the system names files in UTF-8,
// each character of the name that code page 437 holds becomes its byte and any other (or a byte
// that is no UTF-8, or a control code) "?"; elsewhere the name as it stands. Backend.
const char* ScreenProgramName();
// What the program was built for, as "linux-x86_64".
const char* TargetName();

// Ends the program with the code; the terminal is always restored first.
[[noreturn]] void ExitProgram(int code);
// Writes one line to standard error, "<program>: <message>", and goes on: a remark beside the
// program's output, not a failure.
void SayOnStandardError(const char* message);
// Ends the program with the code after restoring the terminal and writing one line to standard
// error: "<program>: <file>: <message>". With message null, the I/O error's own description
// (code taken as an errno) is used.
[[noreturn]] void FailProgram(int code, const char* file, const char* message);

}  // namespace platform
