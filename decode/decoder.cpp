// decode/decoder.cpp - the nibble decoder: a section's block into the LineTable.
//
// One pass over the block. Nothing is flushed at the end: an unfinished line or escape is
// simply not stored.
#include "decode/decoder.hpp"

#include "decode/line_table.hpp"
#include "decode/nibble_decoder.hpp"

namespace decode {

void StartSection(NibbleDecoder* d, const uint8_t* symbols) {
  StartDecoding(d, symbols);
  LineCount = 0;
}

void DecodePiece(NibbleDecoder* d, const uint8_t* bytes, uint16_t length) {
  FeedBlock(d, bytes, length);
  while (DecodeLine(d)) {
    // The table holds 790 lines; a block that would give more keeps its first 790.
    if (LineCount < format::kMaxLines) {
      ++LineCount;
      StoreLine(LineCount, d->CurrentLine);
    }
  }
}

void DecodeSection(const uint8_t* block, uint16_t length, const uint8_t* symbols) {
  NibbleDecoder decoder;
  StartSection(&decoder, symbols);
  DecodePiece(&decoder, block, length);
}

}  // namespace decode
