// decode/decoder.cpp - the nibble decoder: a section's block into the LineTable.
//
// One pass over the block, nibble by nibble. The escape state lives across byte boundaries, and
// nothing is flushed at the end: an unfinished line or escape is simply not stored.
#include "decode/decoder.hpp"

#include "decode/line_table.hpp"
#include "platform/text.hpp"

namespace decode {

namespace {

inline void AddSymbol(DecoderState* state, uint8_t c) {
  if (c == kEndOfLine) {
    // The table holds 790 lines; a block that would give more keeps its first 790.
    if (LineCount < kMaxLines) {
      ++LineCount;
      StoreLine(LineCount, state->CurrentLine);
    }
    state->CurrentLine.length = 0;
    return;
  }
  state->CurrentLine.Append(c);  // a full line of 255 characters drops c
}

inline void TakeNibble(DecoderState* state, uint8_t n) {
  if (state->InEscape) {
    if (!state->HaveHighHalf) {
      state->HighHalf = static_cast<uint8_t>(n * 16);
      state->HaveHighHalf = true;
    } else {
      AddSymbol(state, static_cast<uint8_t>(state->HighHalf + n));
      state->InEscape = false;
      state->HaveHighHalf = false;
    }
  } else if (n == 15) {
    state->InEscape = true;
  } else {
    AddSymbol(state, state->symbols[n]);
  }
}

}  // namespace

void StartDecoding(DecoderState* state, const uint8_t* symbols) {
  for (int i = 0; i < kSymbolCount; ++i)
    state->symbols[i] = symbols[i];
  state->CurrentLine.length = 0;
  state->InEscape = false;
  state->HaveHighHalf = false;
  state->HighHalf = 0;
  LineCount = 0;
}

void DecodePiece(DecoderState* state, const uint8_t* bytes, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) {
    TakeNibble(state, static_cast<uint8_t>(bytes[i] >> 4));
    TakeNibble(state, static_cast<uint8_t>(bytes[i] & 0x0F));
  }
}

void DecodeSection(const uint8_t* block, uint16_t length, const uint8_t* symbols) {
  DecoderState state;
  StartDecoding(&state, symbols);
  DecodePiece(&state, block, length);
}

}  // namespace decode
