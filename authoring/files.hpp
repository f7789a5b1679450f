// authoring/files.hpp - whole-file reads and all-or-nothing writes for the tool.
#pragma once

#include <string>

#include "authoring/container.hpp"

namespace authoring {

// Throws Error naming the path when the file cannot be read.
std::string ReadWholeFile(const std::string& path);
Bytes ReadFileBytes(const std::string& path);

// Writes to a temporary name in the same folder and renames it into place, so that readers see
// the old file or the whole new one, and an error leaves nothing behind. executable: the run
// bits (as the umask allows) are set.
void WriteFileAtomically(const std::string& path, const std::string& bytes, bool executable);

}  // namespace authoring
