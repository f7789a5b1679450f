// authoring/dos_target.hpp - documents for MS-DOS: the stub they carry and what DOS asks of them.
#pragma once

#include <string>
#include <vector>

#include "authoring/container.hpp"

namespace authoring {

constexpr const char* kDosTarget = "dos";

// Throws Error naming path when stub is not a DOS program (no MZ header): a Linux stub would
// make a document that DOS cannot start.
void CheckDosStub(const Bytes& stub, const std::string& path);

// The container's limits (250 sections, 790 lines and 50000 bytes a section) are the DOS
// program's own, checked for every document. A name DOS cannot start is only warned about,
// since the file may be renamed on its way: empty when output is a name of at most 8
// characters with the extension .EXE, else the warning.
std::string DosNameWarning(const std::string& output);

}  // namespace authoring
