// authoring/pc_target.hpp - documents for Windows and for any PC: which kind of program a stub
// is, the combined stub that runs on MS-DOS and on Windows, and the names those systems start.
#pragma once

#include <string>

#include "authoring/container.hpp"

namespace authoring {

constexpr const char* kWindowsTarget = "windows-x86_64";
constexpr const char* kPcTarget = "pc";

// What a program's first bytes (the stub part of a document, stub_size bytes) make it.
enum class ProgramKind {
  kUnknown,
  kElf,       // a Linux program
  kMz,        // an MS-DOS program
  kPe,        // a Windows program (an MZ header leading to a PE header)
  kCombined,  // a Windows program whose MZ header loads an MS-DOS program stored behind it
};
ProgramKind KindOfProgram(const Bytes& file, size_t stub_size);
// "ELF", "MZ (MS-DOS)", "PE (Windows)", "PE and MZ (Windows and MS-DOS)", "unknown".
std::string ProgramKindName(ProgramKind kind);
// The PE header's machine ("windows-x86_64", "windows-i686"), for a PE program.
std::string WindowsMachine(const Bytes& file);

// Throws Error naming path when the stub is not the kind the target needs: a PE program for
// windows-x86_64, the combined program for pc.
void CheckWindowsStub(const Bytes& stub, const std::string& path);
void CheckPcStub(const Bytes& stub, const std::string& path);

// Empty when Windows starts output as a program (its name ends in .exe, in any case), else the
// warning.
std::string WindowsNameWarning(const std::string& output);

// The stub for any PC: the Windows stub, padded to a paragraph, with the DOS stub's load module
// behind it. The MZ header is the Windows stub's with DOS's fields rewritten so that DOS loads
// the module behind the PE image: the size (e_cblp, e_cp) is the combined size, e_cparhdr the
// module's offset in paragraphs, the stack, the entry and the memory asked for are the DOS
// stub's; e_lfanew still leads Windows to the PE header. Both stubs' stamps carry the combined
// size. Throws Error naming the path of a stub that is not what it should be.
Bytes CombineStubs(const Bytes& windows, const std::string& windows_path, const Bytes& dos,
                   const std::string& dos_path);

}  // namespace authoring
