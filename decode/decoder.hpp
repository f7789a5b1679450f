// decode/decoder.hpp - the nibble decoder: a section's compressed block into the LineTable.
#pragma once

#include <cstdint>

#include "decode/nibble_decoder.hpp"
#include "format/format.hpp"

namespace decode {

// Decodes a block handed over in pieces of any size, in order: StartSection, then DecodePiece
// for each piece; the lines go to the LineTable (which must be allocated) as they end, and
// LineCount counts them.
void StartSection(NibbleDecoder* d, const uint8_t* symbols);
void DecodePiece(NibbleDecoder* d, const uint8_t* bytes, uint16_t length);

// Decodes length bytes of block with the section's SymbolTable into the LineTable (which must
// be allocated) and sets LineCount.
void DecodeSection(const uint8_t* block, uint16_t length, const uint8_t* symbols);

}  // namespace decode
