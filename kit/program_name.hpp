// kit/program_name.hpp - the name the program was run by, for its messages.
#pragma once

namespace platform {

// The name the program was run by: the file name of argument 0 (no folder), or of ProgramPath
// when argument 0 is missing or empty. Messages name the program by it.
void SetProgramName(const char* argument0);
const char* ProgramName();

}  // namespace platform
