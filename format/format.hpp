// format/format.hpp - the document file's layout: every offset, size and limit of the container,
// its little-endian numbers and the checksum, for the viewer, the tool, the tests and fuzzers.
//
// Freestanding on purpose (nothing beyond <cstdint> and <cstddef>): the DOS build takes it as it
// is. Positions inside the container are counted from DocumentOffset, positions stored in it
// from the first byte of the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace format {

// --- The whole file: program part, container at DocumentOffset, (several sections) a filler
// byte, and the checksum trailer in the last 4 bytes.

// The stub carries this marker once, and DocumentOffset as a u32 right behind it.
inline constexpr uint8_t kDocumentOffsetMarker[16] = {0x89, 's', 'e', 'l', 'f', 'd', 'o', 'c',
                                                      '-',  'o', 'f', 'f', 's', 'e', 't', 0x1A};
constexpr uint32_t kDocumentOffsetMarkerSize = sizeof kDocumentOffsetMarker;
constexpr uint32_t kDocumentOffsetStampSize = kDocumentOffsetMarkerSize + 4;

// A string field: a length byte, then up to capacity characters.
constexpr int FieldSize(int capacity) {
  return 1 + capacity;
}

constexpr int kSectionTitleCapacity = 40;
constexpr int kDocumentTitleCapacity = 60;

// --- SectionRecord: the same 67 bytes in both layouts.
constexpr int kSymbolCount = 15;  // the SymbolTable: what nibbles 0 to 14 stand for
constexpr int kRecordTitle = 0;
constexpr int kRecordSymbols = kRecordTitle + FieldSize(kSectionTitleCapacity);  // 41
constexpr int kRecordBlockPosition = kRecordSymbols + kSymbolCount;              // 56, u32
constexpr int kRecordBlockSize = kRecordBlockPosition + 4;                       // 60, u16
constexpr int kRecordPrintEnabled = kRecordBlockSize + 2;                        // 62
constexpr int kRecordTextColors = kRecordPrintEnabled + 1;                       // 63, fg bg
constexpr int kRecordStatusColors = kRecordTextColors + 2;                       // 65, fg bg
constexpr int kSectionRecordSize = kRecordStatusColors + 2;                      // 67

// --- The container's first byte, in both layouts.
constexpr int kSectionCount = 0;
constexpr int kMaxSections = 250;  // the SectionTable's capacity
constexpr uint32_t kSectionTableSize = uint32_t{kMaxSections} * kSectionRecordSize;  // 16750

// --- One-section layout (SectionCount 1): the record, then the block up to the trailer. The
// record's own BlockPosition and BlockSize are not read in this layout.
constexpr int kOneSectionRecord = kSectionCount + 1;                      // 1
constexpr int kOneSectionBlock = kOneSectionRecord + kSectionRecordSize;  // 68

// --- Multi-section layout (SectionCount 2 to 250): the DocumentHeader, the blocks, the
// SectionTable at TablePosition, the filler byte.
constexpr int kHeaderTablePosition = kSectionCount + 1;         // 1, u32
constexpr int kHeaderDocumentTitle = kHeaderTablePosition + 4;  // 5
constexpr int kHeaderTitleColors = kHeaderDocumentTitle + FieldSize(kDocumentTitleCapacity);  // 66
constexpr int kHeaderBackdropColors = kHeaderTitleColors + 2;                                 // 68
constexpr int kHeaderBackdropChar = kHeaderBackdropColors + 2;                                // 70
constexpr int kDocumentHeaderSize = kHeaderBackdropChar + 1;  // 71: the first block's place
constexpr int kFillerSize = 1;

// --- The compressed block (a sequence of nibbles, the high one first) and what it decodes to.
constexpr uint32_t kSectionBlockSize = 50000;  // the most a block may hold
constexpr uint8_t kEscapeNibble = 15;          // the next two nibbles are one literal byte
constexpr uint8_t kEndOfLine = 234;            // ends a line, from the table or as a literal
constexpr int kCurrentLineCapacity = 255;      // the line being decoded; more is dropped
constexpr int kMaxLines = 790;                 // the LineTable's entries
constexpr int kStoredLineLength = 81;          // characters kept of each line
constexpr int kLineEntrySize = FieldSize(kStoredLineLength);               // 82
constexpr uint32_t kLineTableSize = uint32_t{kMaxLines} * kLineEntrySize;  // 64780

// --- The checksum trailer: the sum of the file's first 512 bytes and of the 512 bytes that end
// one byte short of the trailer, u32.
constexpr uint32_t kTrailerSize = 4;
constexpr uint32_t kChecksumBlockSize = 512;
// The last block begins this far before the end of the file, so it stops one byte short of the
// trailer: the byte in between is never summed.
constexpr uint32_t kLastBlockFromEnd = kChecksumBlockSize + 1 + kTrailerSize;  // 517
// A shorter file makes the two summed blocks overlap.
constexpr uint32_t kMinFileSize = 2 * kChecksumBlockSize + 1 + kTrailerSize;  // 1029
// The one-section layout's smallest container: count, record, an empty block, the trailer.
constexpr uint32_t kOneSectionOverhead = kOneSectionBlock + kTrailerSize;  // 72

// --- Numbers: unsigned, least significant byte first.
constexpr uint16_t U16At(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr uint32_t U32At(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

constexpr void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

constexpr void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The length of a string field as it is taken: the length byte, but never beyond the field.
constexpr int FieldLength(const uint8_t* field, int capacity) {
  return field[0] < capacity ? field[0] : capacity;
}

// --- The checksum.

// The sum of one block of 512 bytes, each added as 0 to 255.
constexpr uint32_t SumBlock(const uint8_t* block) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < kChecksumBlockSize; ++i)
    sum += block[i];
  return sum;
}

// The sum the trailer of a whole file of size bytes (at least 517) must hold; in a file shorter
// than 1029 bytes the shared bytes count twice, as they do when the blocks are read.
constexpr uint32_t Checksum(const uint8_t* file, size_t size) {
  return SumBlock(file) + SumBlock(file + (size - kLastBlockFromEnd));
}

constexpr uint32_t StoredChecksum(const uint8_t* file, size_t size) {
  return U32At(file + (size - kTrailerSize));
}

// Writes the sum into the last 4 bytes of a file of size bytes (at least 517).
constexpr void StoreChecksum(uint8_t* file, size_t size) {
  PutU32(file + (size - kTrailerSize), Checksum(file, size));
}

}  // namespace format
