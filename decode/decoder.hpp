// decode/decoder.hpp - the nibble decoder: a section's compressed block into the LineTable.
#pragma once

#include <cstdint>

#include "platform/text.hpp"

namespace decode {

constexpr uint8_t kEndOfLine = 234;
constexpr int kSymbolCount = 15;

// A decoding in progress: the block may be handed over in pieces of any size, since the escape
// state lives across them.
struct DecoderState {
  uint8_t symbols[kSymbolCount];
  platform::String CurrentLine;
  bool InEscape;
  bool HaveHighHalf;
  uint8_t HighHalf;
};

// Starts decoding with the section's 15-byte symbol table into the LineTable (which must be
// allocated): LineCount becomes 0.
void StartDecoding(DecoderState* state, const uint8_t* symbols);
// Decodes the next length bytes of the block.
void DecodePiece(DecoderState* state, const uint8_t* bytes, uint16_t length);

// Decodes length bytes of block with the section's 15-byte symbol table into the LineTable
// (which must be allocated) and sets LineCount.
void DecodeSection(const uint8_t* block, uint16_t length, const uint8_t* symbols);

}  // namespace decode
