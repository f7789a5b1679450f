// authoring/cp437_text.cpp - UTF-8 decoding and the code page 437 mapping for the tool.
//
// The glyph table is the viewer's own (format/cp437), so what the tool accepts and what
// extract writes are exactly the characters the viewer shows. UTF-8 is decoded by ICU's
// U8_NEXT, the tool's one decoder: it takes only well-formed sequences (no overlong forms,
// no surrogates, nothing past U+10FFFF).
#include "authoring/cp437_text.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "format/cp437.hpp"

namespace authoring {

namespace {

// Decodes the character at pos (a well-formed one is at most 4 bytes long). Returns the code
// point, or a negative value for an ill-formed sequence; *used is the bytes U8_NEXT took (for
// an ill-formed one, its longest start that could still have become a character).
UChar32 DecodeAt(const std::string& text, size_t pos, int32_t* used) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data()) + pos;
  const auto length = static_cast<int32_t>(std::min<size_t>(text.size() - pos, 4));
  int32_t i = 0;
  UChar32 c = 0;
  U8_NEXT(s, i, length, c);
  *used = i;
  return c;
}

}  // namespace

bool NextCodePoint(const std::string& text, size_t* pos, uint32_t* code_point) {
  int32_t used = 0;
  const UChar32 c = DecodeAt(text, *pos, &used);
  if (c < 0) {
    // Every byte of an ill-formed sequence is reported on its own.
    ++*pos;
    return false;
  }
  *code_point = static_cast<uint32_t>(c);
  *pos += static_cast<size_t>(used);
  return true;
}

bool IsCutCharacter(const std::string& text, size_t pos) {
  if (pos >= text.size() || !U8_IS_LEAD(static_cast<uint8_t>(text[pos]))) return false;
  int32_t used = 0;
  return DecodeAt(text, pos, &used) < 0 && static_cast<size_t>(used) == text.size() - pos;
}

bool Utf8ToCp437(const std::string& utf8, std::string* cp437) {
  cp437->clear();
  size_t pos = 0;
  while (pos < utf8.size()) {
    uint32_t cp = 0;
    if (!NextCodePoint(utf8, &pos, &cp)) return false;
    int b = platform::Cp437FromUnicode(cp);
    if (b < 0) return false;
    cp437->push_back(static_cast<char>(b));
  }
  return true;
}

std::string Cp437ToUtf8(const std::string& cp437) {
  std::string out;
  char glyph[4];
  for (char c : cp437) {
    int n = platform::Cp437ToUtf8(static_cast<uint8_t>(c), glyph);
    out.append(glyph, static_cast<size_t>(n));
  }
  return out;
}

}  // namespace authoring
