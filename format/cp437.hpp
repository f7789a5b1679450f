// format/cp437.hpp - code page 437 and Unicode: the glyph of every byte, and back.
//
// Bytes 1 to 31 and 127 are the classic PC glyphs (☺ ... ▼, ⌂), byte 0 a blank, so that a
// document's bytes never reach a terminal or a printer driver as control codes.
#pragma once

#include <cstdint>

namespace platform {

// The Unicode code point shown for a code page 437 byte.
uint32_t Cp437ToUnicode(uint8_t byte);
// The byte whose glyph is the code point, for printable characters (32 to 255 and the glyphs of
// 1 to 31 and 127); -1 when code page 437 has no such character.
int Cp437FromUnicode(uint32_t code_point);
// Writes the byte's glyph as UTF-8 into out (at most 3 bytes) and returns their number.
int Cp437ToUtf8(uint8_t byte, char* out);

}  // namespace platform
