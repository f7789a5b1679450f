// document/document_offset.cpp - the stamped DocumentOffset constant.
//
// The value is read through a volatile object so that the compiler cannot fold the 0 it was
// compiled with into the code: the stamp is written into the file after linking.
#include "document/document_offset.hpp"

// The build names the stub's version and target; a build that does not falls back to these.
#ifndef SELFDOC_VERSION
#define SELFDOC_VERSION "0.1.0"
#endif
#ifndef SELFDOC_STUB_TARGET
#define SELFDOC_STUB_TARGET "unknown"
#endif

namespace startup {

namespace {

struct OffsetStamp {
  uint8_t marker[format::kDocumentOffsetMarkerSize];
  uint8_t value[4];  // bytes rather than a u32, so the stamp needs no alignment
};
static_assert(sizeof(OffsetStamp) == format::kDocumentOffsetStampSize);

// The stamp and, right behind it, the stub's name for itself.
struct StubRecord {
  OffsetStamp stamp;
  char identity[kStubIdentitySize];
};
static_assert(sizeof(StubRecord) == format::kDocumentOffsetStampSize + kStubIdentitySize);
static_assert(sizeof "selfdoc-viewer " SELFDOC_VERSION " " SELFDOC_STUB_TARGET <= kStubIdentitySize,
              "the stub's identity has 48 bytes");

// Each byte is taken as a constant, so the marker itself is not emitted a second time.
#define M(i) format::kDocumentOffsetMarker[i]
const volatile StubRecord kStub = {{{M(0), M(1), M(2), M(3), M(4), M(5), M(6), M(7), M(8), M(9),
                                     M(10), M(11), M(12), M(13), M(14), M(15)},
                                    {0, 0, 0, 0}},
                                   "selfdoc-viewer " SELFDOC_VERSION " " SELFDOC_STUB_TARGET};
#undef M

}  // namespace

uint32_t StampedDocumentOffset() {
  // Copied out first: the stamp is volatile, the reader takes plain bytes.
  const volatile uint8_t* stamped = kStub.stamp.value;
  const uint8_t value[4] = {stamped[0], stamped[1], stamped[2], stamped[3]};
  return format::U32At(value);
}

}  // namespace startup
