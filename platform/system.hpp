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

// The full path of the running program's own file (not argument 0, which may be a bare name).
const char* ProgramPath();

// The name the program was run by: the file name of argument 0 (no folder), or of ProgramPath
// when argument 0 is missing or empty. Messages name the program by it.
void SetProgramName(const char* argument0);
const char* ProgramName();
// What the program was built for, as "linux-x86_64".
const char* TargetName();

// Ends the program with the code; the terminal is always restored first.
[[noreturn]] void ExitProgram(int code);
// Ends the program with the code after restoring the terminal and writing one line to standard
// error: "<program>: <file>: <message>". With message null, the I/O error's own description
// (code taken as an errno) is used.
[[noreturn]] void FailProgram(int code, const char* file, const char* message);

}  // namespace platform
