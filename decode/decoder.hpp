// decode/decoder.hpp - the nibble decoder: a section's compressed block into the LineTable.
#pragma once

#include <cstdint>

namespace decode {

constexpr uint8_t kEndOfLine = 234;
constexpr int kSymbolCount = 15;

// Decodes length bytes of block with the section's 15-byte symbol table into the LineTable
// (which must be allocated) and sets LineCount.
void DecodeSection(const uint8_t* block, uint16_t length, const uint8_t* symbols);

}  // namespace decode
