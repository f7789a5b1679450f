// decode/nibble_decoder.hpp - the 4-bit code read line by line, for the viewer and the tool.
//
// A pure state machine over bytes: no screen, no files, no buffer of its own beyond the line
// being built. DecodeSection fills the LineTable with it; the tool's inspect, verify and
// extract read blocks with the very same rules.
#pragma once

#include <cstdint>

#include "format/format.hpp"
#include "kit/text.hpp"

namespace decode {

// The decoder state of one decoding run. The escape state lives across byte boundaries and
// across the pieces given to FeedBlock.
struct NibbleDecoder {
  uint8_t symbols[format::kSymbolCount];
  // For each byte value: its two characters (the high nibble's in the low byte), or kEndOfLine
  // in the low byte when the byte holds an escape nibble or a line end, so that most bytes are
  // taken whole and only those nibble by nibble.
  uint16_t pairs_[256];
  platform::Text<format::kCurrentLineCapacity> CurrentLine;
  bool InEscape = false;
  bool HaveHighHalf = false;
  uint8_t HighHalf = 0;
  // The bytes not yet taken, and whether the low nibble of the first of them is next.
  const uint8_t* bytes_ = nullptr;
  uint32_t left_ = 0;
  bool low_next_ = false;
  bool line_ended_ = false;
};

// Starts a run with a copy of the section's SymbolTable (format::kSymbolCount bytes).
void StartDecoding(NibbleDecoder* d, const uint8_t* symbols);
// Gives the next length bytes of the block; the bytes must stay until DecodeLine returns false.
void FeedBlock(NibbleDecoder* d, const uint8_t* bytes, uint32_t length);
// Takes nibbles up to the next EndOfLine: true with CurrentLine holding that line (at most 255
// characters; more were dropped), false when the bytes given so far are used up, CurrentLine
// then holding what follows the last EndOfLine.
bool DecodeLine(NibbleDecoder* d);
// Characters or half a literal after the last EndOfLine: a line the decoder never stores. A
// lone escape nibble, the padding of an odd number of nibbles, is not counted.
bool Unfinished(const NibbleDecoder& d);

}  // namespace decode
