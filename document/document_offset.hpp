// document/document_offset.hpp - the DocumentOffset stamped into the viewer stub after linking.
//
// The stub carries a 16-byte marker followed by a u32 (least significant byte first). A build
// step after linking finds the marker in the finished file and writes the file's size behind
// it, so DocumentOffset always equals the size of the program part of a document file.
//
// Behind the u32 the stub names itself: kStubIdentitySize bytes holding
// "selfdoc-viewer VERSION TARGET" and zeros, so that a tool can tell which viewer a document's
// program part claims to be (the claim is checked against the genuine stubs' hashes).
#pragma once

#include <cstdint>

#include "format/format.hpp"

namespace startup {

inline constexpr int kStubIdentitySize = 48;
inline constexpr char kStubIdentityPrefix[] = "selfdoc-viewer ";

// The value stamped into this program's file (0 in a stub that was never stamped).
uint32_t StampedDocumentOffset();

}  // namespace startup
