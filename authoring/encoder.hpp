// authoring/encoder.hpp - the section code: the SymbolTable choice, encoding and decoding.
//
// The 15 most frequent bytes of a section (its line ends included) are written as one nibble
// each, every other byte as the escape nibble 15 and the byte's two nibbles. For this code the
// most frequent bytes give the smallest block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/text_input.hpp"
#include "format/format.hpp"

namespace authoring {

using SymbolTable = std::array<uint8_t, format::kSymbolCount>;

struct EncodedSection {
  SymbolTable symbols{};
  std::vector<uint8_t> block;
  int line_count = 0;
};

// The 15 most frequent byte values of stream; equal counts go to the smaller byte value, so
// the same text always gives the same table.
SymbolTable ChooseSymbols(const std::string& stream);

// Encodes the lines (each followed by the line end 234). An odd number of nibbles is padded
// with an escape nibble, which the decoder drops unfinished. Throws Error naming name and the
// input line for more than 790 lines or a block of more than 50000 bytes.
EncodedSection EncodeSection(const std::vector<SourceLine>& lines, const std::string& name);

// What a block decodes to, by the viewer's own decoder: lines after the first 790 are not kept
// and a stored line holds at most 81 characters. The counts tell what the rules left out.
struct DecodedSection {
  std::vector<std::string> lines;
  int lines_in_block = 0;   // line ends in the block, kept or not
  int longest_line = 0;     // characters, before the cut to 81 (at most 255 are counted)
  bool unfinished = false;  // characters or an escape after the last line end
};
DecodedSection DecodeBlock(const uint8_t* block, size_t length, const SymbolTable& symbols);

}  // namespace authoring
