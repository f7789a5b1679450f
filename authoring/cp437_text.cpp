// authoring/cp437_text.cpp - UTF-8 decoding and the code page 437 mapping for the tool.
//
// The glyph table is the viewer's own (format/cp437), so what the tool accepts and what
// extract writes are exactly the characters the viewer shows.
#include "authoring/cp437_text.hpp"

#include <cstdint>

#include "format/cp437.hpp"

namespace authoring {

bool NextCodePoint(const std::string& text, size_t* pos, uint32_t* code_point) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  size_t p = *pos;
  uint8_t b0 = byte(p);
  int extra = 0;
  uint32_t cp = 0;
  uint32_t min = 0;
  if (b0 < 0x80) {
    *code_point = b0;
    *pos = p + 1;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    *pos = p + 1;
    return false;
  }
  if (p + static_cast<size_t>(extra) >= text.size()) {
    *pos = p + 1;
    return false;
  }
  for (int i = 1; i <= extra; ++i) {
    uint8_t b = byte(p + i);
    if ((b & 0xC0) != 0x80) {
      *pos = p + 1;
      return false;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    *pos = p + 1;
    return false;
  }
  *code_point = cp;
  *pos = p + 1 + extra;
  return true;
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
