// tests/support/document_builder.cpp - document files for the tests, field by field.
#include "tests/support/document_builder.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "authoring/encoder.hpp"

namespace test_support {

namespace {

// The two must be different vectors, since insert may not take its range from the vector it grows.
void Append(Bytes* to, const Bytes& bytes) {
  to->insert(to->end(), bytes.begin(), bytes.end());
}

}  // namespace

Bytes PlainStub(size_t size, uint8_t fill) {
  return Bytes(size, fill);
}

// The vector is never shorter than marker and stamp together, so both writes below stay inside it.
// The stamp holds the size asked for.
Bytes MarkedStub(size_t size) {
  Bytes stub(std::max<size_t>(size, format::kDocumentOffsetStampSize), 0);
  std::memcpy(stub.data(), format::kDocumentOffsetMarker, format::kDocumentOffsetMarkerSize);
  format::PutU32(stub.data() + format::kDocumentOffsetMarkerSize, static_cast<uint32_t>(size));
  return stub;
}

// Writes exactly 1 + capacity bytes, which the caller must provide. The length byte is independent
// of what is copied: "abc" with capacity 5, length 9 and filler 0xEE gives 09 61 62 63 EE EE. Text
// beyond the capacity is cut.
void PutField(uint8_t* field, const std::string& text, int capacity, std::optional<uint8_t> length,
              uint8_t filler) {
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity));
  field[0] = length ? *length : static_cast<uint8_t>(n);
  std::memcpy(field + 1, text.data(), n);
  std::memset(field + 1 + n, filler, static_cast<size_t>(capacity) - n);
}

// Values go in unchecked, so a test can store a position or size that points anywhere. Bytes that
// no field covers stay zero.
Bytes SectionRecord(const RecordSpec& r) {
  Bytes record(format::kSectionRecordSize, 0);
  uint8_t* p = record.data();
  PutField(p + format::kRecordTitle, r.title, format::kSectionTitleCapacity, r.title_length,
           r.title_filler);
  std::copy(r.symbols.begin(), r.symbols.end(), p + format::kRecordSymbols);
  format::PutU32(p + format::kRecordBlockPosition, r.block_position);
  format::PutU16(p + format::kRecordBlockSize, r.block_size);
  p[format::kRecordPrintEnabled] = r.print_enabled;
  p[format::kRecordTextColors] = r.text_fg;
  p[format::kRecordTextColors + 1] = r.text_bg;
  p[format::kRecordStatusColors] = r.status_fg;
  p[format::kRecordStatusColors + 1] = r.status_bg;
  return record;
}

Bytes DocumentHeader(const HeaderSpec& h) {
  Bytes header(format::kDocumentHeaderSize, 0);
  uint8_t* p = header.data();
  p[format::kSectionCount] = h.count;
  format::PutU32(p + format::kHeaderTablePosition, h.table_position);
  PutField(p + format::kHeaderDocumentTitle, h.title, format::kDocumentTitleCapacity,
           h.title_length, h.title_filler);
  p[format::kHeaderTitleColors] = h.title_fg;
  p[format::kHeaderTitleColors + 1] = h.title_bg;
  p[format::kHeaderBackdropColors] = h.backdrop_fg;
  p[format::kHeaderBackdropColors + 1] = h.backdrop_bg;
  p[format::kHeaderBackdropChar] = h.backdrop_char;
  return header;
}

// Collects the whole code as single nibbles first and packs them afterwards, because a byte takes
// one nibble or three and lines need not end on a byte boundary.
Bytes EncodeLines(const std::vector<std::string>& lines, const Symbols& symbols, uint8_t pad) {
  std::vector<uint8_t> nibbles;
  // A byte's code is its index in the table. One that is missing there, say 0x41, becomes the
  // escape, 4 and 1.
  const auto put = [&](uint8_t c) {
    const auto at = std::find(symbols.begin(), symbols.end(), c);
    if (at != symbols.end()) {
      nibbles.push_back(static_cast<uint8_t>(at - symbols.begin()));
    } else {
      nibbles.push_back(format::kEscapeNibble);
      nibbles.push_back(static_cast<uint8_t>(c >> 4));
      nibbles.push_back(static_cast<uint8_t>(c & 0x0F));
    }
  };
  for (const std::string& line : lines) {
    for (char c : line)
      put(static_cast<uint8_t>(c));
    // The line end goes through the table like any other byte, so an empty line still yields code.
    put(format::kEndOfLine);
  }
  // Makes the count even; the loop below reads nibbles in pairs and would otherwise run past the
  // end.
  if (nibbles.size() % 2 != 0) nibbles.push_back(pad);
  Bytes block;
  // The first nibble of a pair is the high half: 4 then 1 gives 0x41.
  for (size_t i = 0; i < nibbles.size(); i += 2)
    block.push_back(static_cast<uint8_t>(nibbles[i] << 4 | nibbles[i + 1]));
  return block;
}

// Counts the line ends too, so that the choice rests on the same bytes that EncodeLines will
// encode.
Symbols SymbolsFor(const std::vector<std::string>& lines) {
  std::string stream;
  for (const std::string& line : lines) {
    stream += line;
    stream.push_back(static_cast<char>(format::kEndOfLine));
  }
  return authoring::ChooseSymbols(stream);
}

// The record and the block must use the same table, or the nibbles would decode to other bytes.
// The block's position stays open until a layout function knows it.
SectionSpec TextSection(const std::string& title, const std::vector<std::string>& lines) {
  SectionSpec s;
  s.record.title = title;
  s.record.symbols = SymbolsFor(lines);
  s.block = EncodeLines(lines, s.record.symbols);
  return s;
}

Bytes OneSectionDocument(const DocumentSpec& spec) {
  // Throws std::out_of_range when the spec has no section.
  const SectionSpec& s = spec.sections.at(0);
  const uint32_t offset = static_cast<uint32_t>(spec.stub.size());
  RecordSpec record = s.record;
  // Positions count from the start of the file, so the stub's size is part of them.
  record.block_position = s.block_position.value_or(offset + format::kOneSectionBlock);
  record.block_size = s.block_size.value_or(static_cast<uint16_t>(s.block.size()));
  Bytes container = {spec.count.value_or(1)};
  Append(&container, SectionRecord(record));
  Append(&container, s.block);
  // The cut comes before the trailer, so a shortened document can still carry a matching checksum
  // and get past the self-check to the reader. The minimum keeps resize from lengthening the
  // container.
  if (spec.cut) container.resize(std::min(container.size(), *spec.cut));
  Bytes file = spec.stub;
  Append(&file, container);
  if (spec.trailer == Trailer::kChecksum) AppendChecksum(&file);
  if (spec.trailer == Trailer::kZeros) file.insert(file.end(), format::kTrailerSize, 0);
  return file;
}

// The header comes first in the file but holds the table's position, which depends on all blocks,
// so the blocks are gathered in a buffer of their own. With a stub of 1000 bytes, a header of H
// and blocks of 40 and 25, the blocks start at 1000 + H and 1040 + H and the table at 1065 + H.
Bytes MultiSectionDocument(const DocumentSpec& spec) {
  const uint32_t offset = static_cast<uint32_t>(spec.stub.size());
  Bytes blocks;
  std::vector<uint32_t> positions;
  for (const SectionSpec& s : spec.sections) {
    positions.push_back(offset + format::kDocumentHeaderSize +
                        static_cast<uint32_t>(blocks.size()));
    Append(&blocks, s.block);
  }
  HeaderSpec header = spec.header;
  // Replaces whatever spec.header holds; a false count or table position has to be given in spec
  // itself.
  header.count = spec.count.value_or(static_cast<uint8_t>(spec.sections.size()));
  header.table_position = spec.table_position.value_or(offset + format::kDocumentHeaderSize +
                                                       static_cast<uint32_t>(blocks.size()));
  Bytes container = DocumentHeader(header);
  Append(&container, blocks);
  for (size_t i = 0; i < spec.sections.size(); ++i) {
    const SectionSpec& s = spec.sections[i];
    RecordSpec record = s.record;
    record.block_position = s.block_position.value_or(positions[i]);
    record.block_size = s.block_size.value_or(static_cast<uint16_t>(s.block.size()));
    Append(&container, SectionRecord(record));
  }
  if (spec.filler) container.insert(container.end(), format::kFillerSize, 0);
  if (spec.cut) container.resize(std::min(container.size(), *spec.cut));
  Bytes file = spec.stub;
  Append(&file, container);
  if (spec.trailer == Trailer::kChecksum) AppendChecksum(&file);
  if (spec.trailer == Trailer::kZeros) file.insert(file.end(), format::kTrailerSize, 0);
  return file;
}

// The room for the trailer is added first, because StoreChecksum works on the file at its full
// size, trailer included. Nothing may be changed in the file after this.
void AppendChecksum(Bytes* file) {
  file->insert(file->end(), format::kTrailerSize, 0);
  // A file too short for the last block has no sum; its trailer stays zeros.
  if (file->size() >= format::kLastBlockFromEnd) format::StoreChecksum(file->data(), file->size());
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and the result of closing counts, since buffered
  // bytes may fail only then.
  return std::fclose(f) == 0 && written;
}

}  // namespace test_support
