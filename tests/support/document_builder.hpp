// tests/support/document_builder.hpp - document files for the tests, field by field.
//
// Every field can be given a value that a valid document never has (a count, a position or a
// size that points elsewhere, a title length past its field), so that the readers can be tried
// on damaged files; left alone, each field holds what the tool would write. Positions come from
// format/format.hpp; tests/format/format_test.cpp pins those to the written layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/format.hpp"

namespace test_support {

using Bytes = std::vector<uint8_t>;
using Symbols = std::array<uint8_t, format::kSymbolCount>;

// A program part of size bytes of fill, with no offset marker.
Bytes PlainStub(size_t size, uint8_t fill);
// A stub as the build leaves it: the offset marker at its start, its size stamped behind the
// marker, zeros after.
Bytes MarkedStub(size_t size);

// A string field of 1 + capacity bytes. length: the stored length byte (the text's own length
// unless given); filler: the bytes behind the text, which no reader may show.
void PutField(uint8_t* field, const std::string& text, int capacity,
              std::optional<uint8_t> length = std::nullopt, uint8_t filler = 0);

struct RecordSpec {
  std::string title = "Section";
  std::optional<uint8_t> title_length;
  uint8_t title_filler = 0;
  Symbols symbols{};
  uint32_t block_position = 0;
  uint16_t block_size = 0;
  uint8_t print_enabled = 1;
  uint8_t text_fg = 7, text_bg = 1;
  uint8_t status_fg = 0, status_bg = 7;
};
Bytes SectionRecord(const RecordSpec& r);

struct HeaderSpec {
  uint8_t count = 2;
  uint32_t table_position = 0;
  std::string title = "Document";
  std::optional<uint8_t> title_length;
  uint8_t title_filler = 0;
  uint8_t title_fg = 15, title_bg = 1;
  uint8_t backdrop_fg = 7, backdrop_bg = 1;
  uint8_t backdrop_char = 176;
};
Bytes DocumentHeader(const HeaderSpec& h);

// The 4-bit code with the given SymbolTable: a byte of the table as its first nibble there,
// every other byte as the escape and its two halves; each line followed by EndOfLine. An odd
// number of nibbles is padded with pad (the escape by default, which the decoder drops).
Bytes EncodeLines(const std::vector<std::string>& lines, const Symbols& symbols,
                  uint8_t pad = format::kEscapeNibble);
// The table the tool would choose for these lines: their 15 most frequent bytes.
Symbols SymbolsFor(const std::vector<std::string>& lines);

// One section: its record's fields and its block. The record's BlockPosition and BlockSize are
// where the block is written and its length unless given.
struct SectionSpec {
  RecordSpec record;
  Bytes block;
  std::optional<uint32_t> block_position;
  std::optional<uint16_t> block_size;
};
// A section of these lines, encoded with the table the tool would choose.
SectionSpec TextSection(const std::string& title, const std::vector<std::string>& lines);

enum class Trailer { kChecksum, kZeros, kNone };

struct DocumentSpec {
  Bytes stub;  // the program part: DocumentOffset is its size
  HeaderSpec header;
  std::optional<uint8_t> count;            // SectionCount, else the number of sections
  std::optional<uint32_t> table_position;  // TablePosition, else where the table is written
  std::vector<SectionSpec> sections;
  bool filler = true;
  std::optional<size_t> cut;  // keep only this many bytes of the container
  Trailer trailer = Trailer::kChecksum;
};

// The one-section layout: count, record, block up to the trailer (the count is 1 unless
// spec.count says otherwise). Only the first section of spec is used.
Bytes OneSectionDocument(const DocumentSpec& spec);
// The multi-section layout: header, blocks in order, the SectionTable, the filler byte.
Bytes MultiSectionDocument(const DocumentSpec& spec);

// Appends a trailer that makes the self-check pass; a file of fewer than 517 bytes, which no
// self-check passes, gets zeros.
void AppendChecksum(Bytes* file);

// Writes bytes to path; false when the file cannot be written.
bool WriteBytes(const std::string& path, const Bytes& bytes);

}  // namespace test_support
