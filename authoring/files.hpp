// authoring/files.hpp - whole-file reads for the tool (its writes are in output_file.hpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "authoring/container.hpp"

namespace authoring {

// A section holds at most 790 lines: text inputs beyond this size cannot be a section, and the
// cap keeps a device such as /dev/zero from being read without end (pipes are still read).
constexpr uint64_t kTextFileLimit = 64u << 20;

// Reads a text input or manifest of at most kTextFileLimit bytes; throws Error naming the path
// when the file cannot be read or is larger.
std::string ReadWholeFile(const std::string& path);

// Reads a text input as ReadWholeFile does, but hands it to take piece by piece and keeps none
// of it; stops early when take returns false.
void ReadFileInPieces(const std::string& path,
                      const std::function<bool(const char*, size_t)>& take);

// A document is a stub and at most 250 sections of 50000 bytes with their table: a few MB. The
// cap keeps a device or an unrelated huge file from being read without end.
constexpr uint64_t kDocumentFileLimit = 64u << 20;

// Reads a document or stub file: only a regular file, of at most kDocumentFileLimit bytes;
// anything else throws Error naming the path. A web page gives the image it carries, and the
// page itself in *page when asked (page is left empty for any other file).
Bytes ReadDocumentFile(const std::string& path, Bytes* page = nullptr);

}  // namespace authoring
