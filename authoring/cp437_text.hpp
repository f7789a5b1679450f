// authoring/cp437_text.hpp - UTF-8 and code page 437 for the tool's titles and extracted text.
#pragma once

#include <string>

namespace authoring {

// Converts a UTF-8 text to code page 437 bytes; false when the text is not UTF-8 or holds a
// character that code page 437 cannot show (control characters included).
bool Utf8ToCp437(const std::string& utf8, std::string* cp437);
// The glyphs of code page 437 bytes as UTF-8.
std::string Cp437ToUtf8(const std::string& cp437);

// One UTF-8 character from text at *pos: its code point, and *pos moved behind it. Returns
// false for a malformed, overlong or surrogate sequence (then *pos moves by one byte).
bool NextCodePoint(const std::string& text, size_t* pos, uint32_t* code_point);
// The bytes from pos to the end of text are the well-formed start of a character that the end
// cuts short: the next piece of a text read in pieces may finish it.
bool IsCutCharacter(const std::string& text, size_t pos);

}  // namespace authoring
