// authoring/verify.hpp - the verify command: what can be checked of a document before it runs.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace authoring {

// Checks the document file and reports each check on out, as lines or (json) one JSON object:
// the container's structure, every section decoded to its end, the checksum (which covers only
// the first and last 512 bytes), and the program part against the genuine viewer stubs whose
// hashes the table beside the tool (tool_path) holds. Returns the exit code: 0 only when every
// check passes and the program part is a stub this tool knows.
int VerifyDocument(const std::string& path, std::optional<uint32_t> offset, bool json,
                   const std::string& tool_path, std::ostream& out);

}  // namespace authoring
