// tests/format/format_test.cpp - the document format's figures as the format is written down,
// its little-endian numbers and the checksum rule.
//
// Everything else that reads or writes a document takes its positions from format/format.hpp,
// so the figures are pinned here by hand, once: a wrong one would otherwise agree with itself.
#include "format/format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Holds the format's constants, its number helpers and its checksum against values worked out by
// hand. The first test walks a table of figures, and the next two feed small byte arrays to the
// readers, the writers and the field length. The last three build whole files in memory and treat
// the checksum as a plain sum of bytes over two blocks, so the expected totals follow from the
// fill value.
struct Figure {
  const char* name;
  long long value;
  long long written;
};

TEST(Format, FiguresAsTheLayoutGivesThem) {
  // The figures hang together, so a field that changes its size moves those behind it: a record's
  // title takes 1 + 40 bytes, which puts the next field at 41, then 41 + 15 = 56, 56 + 4 = 60 and
  // so on up to 67. The buffers are products, 250 * 67 = 16750 and 790 * 82 = 64780, and the
  // smallest file is 2 * 512 + 1 + 4 = 1029.
  const Figure figures[] = {
      {"SectionRecord size", format::kSectionRecordSize, 67},
      {"record: title", format::kRecordTitle, 0},
      {"record: SymbolTable", format::kRecordSymbols, 41},
      {"record: BlockPosition", format::kRecordBlockPosition, 56},
      {"record: BlockSize", format::kRecordBlockSize, 60},
      {"record: PrintEnabled", format::kRecordPrintEnabled, 62},
      {"record: TextColors", format::kRecordTextColors, 63},
      {"record: StatusColors", format::kRecordStatusColors, 65},
      {"SymbolTable size", format::kSymbolCount, 15},
      {"header: SectionCount", format::kSectionCount, 0},
      {"header: TablePosition", format::kHeaderTablePosition, 1},
      {"header: DocumentTitle", format::kHeaderDocumentTitle, 5},
      {"header: TitleColors", format::kHeaderTitleColors, 66},
      {"header: BackdropColors", format::kHeaderBackdropColors, 68},
      {"header: BackdropChar", format::kHeaderBackdropChar, 70},
      {"header size, the first block", format::kDocumentHeaderSize, 71},
      {"one section: record", format::kOneSectionRecord, 1},
      {"one section: block", format::kOneSectionBlock, 68},
      {"one section: smallest container", format::kOneSectionOverhead, 72},
      {"sections at most", format::kMaxSections, 250},
      {"SectionTable buffer", format::kSectionTableSize, 16750},
      {"section title", format::kSectionTitleCapacity, 40},
      {"document title", format::kDocumentTitleCapacity, 60},
      {"block at most", format::kSectionBlockSize, 50000},
      {"EndOfLine", format::kEndOfLine, 234},
      {"escape nibble", format::kEscapeNibble, 15},
      {"working line", format::kCurrentLineCapacity, 255},
      {"lines at most", format::kMaxLines, 790},
      {"stored line", format::kStoredLineLength, 81},
      {"LineTable entry", format::kLineEntrySize, 82},
      {"LineTable buffer", format::kLineTableSize, 64780},
      {"trailer", format::kTrailerSize, 4},
      {"summed block", format::kChecksumBlockSize, 512},
      {"last block from the end", format::kLastBlockFromEnd, 517},
      {"smallest file", format::kMinFileSize, 1029},
      {"filler", format::kFillerSize, 1},
      {"offset stamp", format::kDocumentOffsetStampSize, 20},
  };
  for (const Figure& f : figures)
    EXPECT_EQ(f.value, f.written) << f.name;
}

TEST(Format, NumbersAreLeastSignificantByteFirst) {
  const uint8_t bytes[4] = {0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(format::U32At(bytes), 0x12345678u);
  EXPECT_EQ(format::U16At(bytes), 0x5678u);
  const uint8_t high[4] = {0xFF, 0xFE, 0xFD, 0xFC};  // no sign creeps in
  EXPECT_EQ(format::U32At(high), 0xFCFDFEFFu);
  EXPECT_EQ(format::U16At(high), 0xFEFFu);

  // The 0xAA bytes on both sides give away a write that strays outside its four bytes.
  uint8_t out[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  format::PutU32(out + 1, 0x01020304);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 6),
            (std::vector<uint8_t>{0xAA, 0x04, 0x03, 0x02, 0x01, 0xAA}));
  // This replaces the leading 0xAA and the 0x04 of the earlier write, so out[2] must still hold
  // that write's 0x03.
  format::PutU16(out, 0xBEEF);
  EXPECT_EQ(out[0], 0xEF);
  EXPECT_EQ(out[1], 0xBE);
  EXPECT_EQ(out[2], 0x03);  // two bytes only
}

TEST(Format, FieldLengthNeverPassesTheField) {
  // The arrays hold the length byte and nothing else, so the result has to come from that byte and
  // the capacity alone. A stored 255 is cut to the capacity, which keeps a damaged length inside
  // its field.
  const uint8_t ten[] = {10};
  const uint8_t too_long[] = {255};
  EXPECT_EQ(format::FieldLength(ten, 40), 10);
  EXPECT_EQ(format::FieldLength(too_long, 40), 40);
  EXPECT_EQ(format::FieldLength(too_long, 60), 60);
}

// A file of ones: the sum counts each summed byte once, so it is the number of bytes summed.
TEST(Format, ChecksumSumsTheFirstAndTheLastBlock) {
  std::vector<uint8_t> ones(3000, 1);
  EXPECT_EQ(format::Checksum(ones.data(), ones.size()), 1024u);
  // 1024 * 255 = 261120 does not fit in 16 bits, so this also shows that the sum is kept wider
  // than that.
  std::vector<uint8_t> full(3000, 255);
  EXPECT_EQ(format::Checksum(full.data(), full.size()), 1024u * 255);
  // 1000 bytes: the blocks 0 to 511 and 483 to 994 share 29 bytes, which count twice.
  std::vector<uint8_t> overlapping(1000, 1);
  EXPECT_EQ(format::Checksum(overlapping.data(), overlapping.size()), 1024u);
  // Byte 500 lies in both blocks, so raising it by 2 adds 4 to the sum.
  overlapping[500] = 3;
  EXPECT_EQ(format::Checksum(overlapping.data(), overlapping.size()), 1028u);
}

TEST(Format, WhichBytesTheChecksumCounts) {
  std::vector<uint8_t> file(3000);
  for (size_t i = 0; i < file.size(); ++i)
    file[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint32_t base = format::Checksum(file.data(), file.size());
  const size_t n = file.size();
  struct {
    const char* name;
    size_t at;
    bool counts;
  } const cases[] = {
      {"byte 0", 0, true},         {"byte 511", 511, true},     {"byte 512", 512, false},
      {"the middle", 1500, false}, {"N - 518", n - 518, false}, {"N - 517", n - 517, true},
      {"N - 6", n - 6, true},      {"N - 5", n - 5, false},     {"the trailer", n - 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> changed = file;
    // Adding one to a byte raises the sum by one only if the byte does not wrap from 255 to 0. The
    // counted positions hold 3, 252, 232 and 225, so none wraps; another fill formula or file
    // length needs this worked out again.
    changed[c.at] = static_cast<uint8_t>(changed[c.at] + 1);
    EXPECT_EQ(format::Checksum(changed.data(), n), c.counts ? base + 1 : base);
  }
  std::vector<uint8_t> cancelled = file;  // two changes that cancel out go unnoticed
  // Byte 10 of the first block goes from 73 to 74 and byte N - 100 of the last block from 79 to
  // 78, neither of them wrapping.
  cancelled[10] = static_cast<uint8_t>(cancelled[10] + 1);
  cancelled[n - 100] = static_cast<uint8_t>(cancelled[n - 100] - 1);
  EXPECT_EQ(format::Checksum(cancelled.data(), n), base);
}

TEST(Format, StoreChecksumWritesTheTrailer) {
  // With 2000 bytes the last block starts at 2000 - 517 = 1483, clear of the first. The five bytes
  // compared below begin with the filler at N - 5, which must keep its 2.
  std::vector<uint8_t> file(2000, 2);
  format::StoreChecksum(file.data(), file.size());
  // 1024 bytes of 2: 2048 = 00 08 00 00.
  EXPECT_EQ(std::vector<uint8_t>(file.end() - 5, file.end()),
            (std::vector<uint8_t>{2, 0x00, 0x08, 0x00, 0x00}));
  EXPECT_EQ(format::StoredChecksum(file.data(), file.size()), 2048u);
}

}  // namespace
