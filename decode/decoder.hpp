// decode/decoder.hpp - the nibble decoder: a section's compressed block into the LineTable.
#pragma once

#include <cstdint>

#include "startup/format.hpp"

namespace decode {

constexpr uint8_t kEndOfLine = format::kEndOfLine;
constexpr int kSymbolCount = format::kSymbolCount;

// Decodes length bytes of block with the section's SymbolTable into the LineTable (which must
// be allocated) and sets LineCount.
void DecodeSection(const uint8_t* block, uint16_t length, const uint8_t* symbols);

}  // namespace decode
