// authoring/container.hpp - the document file: stub bytes, container, filler and checksum.
//
// A document file is the viewer stub's bytes, then the container at DocumentOffset (the stub's
// size) with absolute file positions, then (several sections) one filler byte, then the
// 4-byte checksum trailer. Reading is for untrusted files: every position is checked against
// the file's size before a byte is taken, and what is wrong is listed, never assumed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "authoring/colors.hpp"
#include "authoring/encoder.hpp"
#include "format/format.hpp"

namespace authoring {

using Bytes = std::vector<uint8_t>;

struct SectionSettings {
  std::string title;  // code page 437, at most 40
  uint8_t print_enabled = 1;
  Colors text_colors{7, 1};
  Colors status_colors{0, 7};
};

struct Section {
  SectionSettings settings;
  EncodedSection encoded;
};

struct DocumentSettings {
  std::string title;  // code page 437, at most 60; stored only in the multi-section layout
  Colors title_colors{15, 1};
  Colors backdrop_colors{7, 1};
  uint8_t backdrop_char = 176;
};

// format::Checksum of the whole file (at least 517 bytes).
uint32_t Checksum(const Bytes& file);

// Stub bytes + container + (several sections) filler + trailer. One section gives the
// one-section layout. Throws Error when the sections are outside the limits.
Bytes WriteDocument(const Bytes& stub, const DocumentSettings& document,
                    const std::vector<Section>& sections);

// Where the stub's stamped DocumentOffset lies (behind the marker), when the marker is found
// exactly once in the first `within` bytes of file.
std::optional<size_t> FindOffsetStamp(const Bytes& file, size_t within, int* found = nullptr);
// Where the first stamp lies (behind the marker), however many the file holds: a stub for any
// PC holds two programs, each stamped with the same DocumentOffset, the first the Windows one.
std::optional<size_t> FirstOffsetStamp(const Bytes& file);
// Writes the file's size into its stamp. Throws Error naming path when there is no single
// marker.
void StampOffset(Bytes* file, const std::string& path);

struct ParsedSection {
  uint32_t record_position = 0;
  std::string title;  // as stored, at most 40 bytes
  SymbolTable symbols{};
  uint32_t block_position = 0;         // where the viewer reads the block
  uint32_t block_size = 0;             // what the viewer asks for (one section: by the size rule)
  uint32_t record_block_position = 0;  // the record's own fields (one section: not read)
  uint16_t record_block_size = 0;
  uint8_t print_enabled = 0;
  Colors text_colors;
  Colors status_colors;
  Bytes block;  // the bytes the viewer gets: up to block_size, fewer at the end of the file
  DecodedSection decoded;
};

struct ParsedDocument {
  uint32_t file_size = 0;
  uint32_t offset = 0;
  bool offset_stamped = false;  // found in the stub rather than given
  bool readable = false;        // the header and every record lie inside the file
  bool opens = false;           // the viewer shows the file, sound or not; it refuses any other
  uint8_t section_count = 0;
  uint32_t table_position = 0;
  std::string title;
  Colors title_colors;
  Colors backdrop_colors;
  uint8_t backdrop_char = 0;
  std::vector<ParsedSection> sections;
  bool checksum_known = false;
  uint32_t stored_checksum = 0;
  uint32_t computed_checksum = 0;
  std::vector<std::string> problems;  // each a reason the file is not sound
  std::vector<std::string> notes;     // oddities the viewer copes with
};

// How the problem of a checksum that does not hold begins: verify reports the checksum apart
// from the structure.
constexpr const char* kChecksumProblem = "the checksum does not hold";

// Reads a document file as the viewer would. offset: the DocumentOffset to use; without it the
// stub's stamp is searched for.
ParsedDocument ParseDocument(const Bytes& file, std::optional<uint32_t> offset);

}  // namespace authoring
