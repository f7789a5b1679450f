// startup/document_offset.hpp - the DocumentOffset stamped into the viewer stub after linking.
//
// The stub carries a 16-byte marker followed by a u32 (least significant byte first). A build
// step after linking finds the marker in the finished file and writes the file's size behind
// it, so DocumentOffset always equals the size of the program part of a document file.
#pragma once

#include <cstdint>

#include "startup/format.hpp"

namespace startup {

inline constexpr const uint8_t (&kDocumentOffsetMarker)[16] = format::kDocumentOffsetMarker;

// The value stamped into this program's file (0 in a stub that was never stamped).
uint32_t StampedDocumentOffset();

}  // namespace startup
