// authoring/stub_hashes.hpp - the genuine viewer stubs the tool knows, by their SHA-256.
//
// A stub's hash is known only once the stub is linked and stamped, after the tool itself was
// built, so it cannot be compiled into the tool. The stamp step writes it into a table file
// beside the stub instead, which is installed with the stubs (lib/selfdoc/) and read by verify
// from the same places the tool takes its stub from. One line a stub:
//   SHA256 TARGET VERSION FILE
// Every stub the build stamps (any target) adds its own line, so new targets need no change
// here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/container.hpp"

namespace authoring {

inline constexpr const char* kStubHashesName = "selfdoc-stubs.sha256";

struct KnownStub {
  std::string sha256;  // 64 lower-case hex digits
  std::string target;  // "linux-x86_64", "linux-aarch64", "dos"
  std::string version;
  std::string file;  // the stub's file name, for messages
};

// The lower-case hex SHA-256 of the bytes.
std::string Sha256Hex(const uint8_t* bytes, size_t count);

// What a stub says of itself behind its DocumentOffset stamp ("selfdoc-viewer VERSION
// TARGET"); present is false when the bytes there are no such text.
struct StubIdentity {
  bool present = false;
  std::string version;
  std::string target;
};
// stamp_at: the position of the stamp's u32 (behind the marker), as FindOffsetStamp gives it.
StubIdentity ReadStubIdentity(const Bytes& file, size_t stamp_at);

// The table file that verify reads: beside the tool, or in ../lib/selfdoc, both from the
// tool's real path; empty when there is none.
std::string FindStubHashes(const std::string& tool_path);

// The table's stubs; throws Error naming the file and line for a line that is no stub's.
std::vector<KnownStub> ReadStubHashes(const std::string& path);

// Records the stamped stub in the table (table_path, or kStubHashesName beside the stub when
// empty), replacing an older line for the same target and file name. Stamps of several stubs
// may run at once: the table is locked while it is rewritten.
// The target is the one the stub names for itself, unless target is given (the stub for any PC
// holds two programs, each naming its own).
void RecordStubHash(const std::string& stub_path, const Bytes& stub, const std::string& table_path,
                    const std::string& target = "");

}  // namespace authoring
