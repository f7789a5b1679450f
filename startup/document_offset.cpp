// startup/document_offset.cpp - the stamped DocumentOffset constant.
//
// The value is read through a volatile object so that the compiler cannot fold the 0 it was
// compiled with into the code: the stamp is written into the file after linking.
#include "startup/document_offset.hpp"

namespace startup {

namespace {

struct OffsetStamp {
  uint8_t marker[format::kDocumentOffsetMarkerSize];
  uint8_t value[4];  // bytes rather than a u32, so the stamp needs no alignment
};
static_assert(sizeof(OffsetStamp) == format::kDocumentOffsetStampSize);

// Each byte is taken as a constant, so the marker itself is not emitted a second time.
#define M(i) kDocumentOffsetMarker[i]
const volatile OffsetStamp kStamp = {{M(0), M(1), M(2), M(3), M(4), M(5), M(6), M(7), M(8), M(9),
                                      M(10), M(11), M(12), M(13), M(14), M(15)},
                                     {0, 0, 0, 0}};
#undef M

}  // namespace

uint32_t StampedDocumentOffset() {
  // Copied out first: the stamp is volatile, the reader takes plain bytes.
  const uint8_t value[4] = {kStamp.value[0], kStamp.value[1], kStamp.value[2], kStamp.value[3]};
  return format::U32At(value);
}

}  // namespace startup
