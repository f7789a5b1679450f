// kit/escape.cpp - the one escaping of outside text for messages, shared by the viewer and
// the tool.
//
// UTF-8 is decoded by its rules (no overlong forms, no surrogates, nothing past U+10FFFF), so
// that a sequence a terminal might take for a control never passes as a character.
#include "kit/escape.hpp"

namespace platform {

namespace {

constexpr char kHex[] = "0123456789abcdef";

int HexEscape(char kind, uint32_t value, int digits, char* out) {
  out[0] = '\\';
  out[1] = kind;
  for (int i = 0; i < digits; ++i)
    out[2 + i] = kHex[(value >> (4 * (digits - 1 - i))) & 0xF];
  return 2 + digits;
}

// Characters beyond ASCII that change how a terminal shows the rest of the line: the C1
// controls, the bidirectional marks, embeddings, overrides and isolates, and the line and
// paragraph separators.
bool Unsafe(uint32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The length of the valid UTF-8 sequence at the start of text and its code point; 0 when the
// first byte does not begin one.
int DecodeUtf8(const uint8_t* text, int length, uint32_t* code_point) {
  const uint8_t b = text[0];
  int n = 0;
  uint32_t c = 0;
  uint32_t least = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2, c = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, c = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, c = b & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (length < n) return 0;
  for (int i = 1; i < n; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    c = c << 6 | (text[i] & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *code_point = c;
  return n;
}

}  // namespace

int EscapeCharacter(const uint8_t* text, int length, int* used, char* out) {
  const uint8_t b = text[0];
  *used = 1;
  if (b == 0x1B) {
    out[0] = '\\';
    out[1] = 'e';
    return 2;
  }
  if (b == '\\') {
    out[0] = out[1] = '\\';
    return 2;
  }
  if (b < 0x20 || b == 0x7F) return HexEscape('x', b, 2, out);
  if (b < 0x80) {
    out[0] = static_cast<char>(b);
    return 1;
  }
  uint32_t c = 0;
  const int n = DecodeUtf8(text, length, &c);
  if (n == 0) return HexEscape('x', b, 2, out);
  *used = n;
  if (Unsafe(c)) return HexEscape('u', c, 4, out);
  for (int i = 0; i < n; ++i)
    out[i] = static_cast<char>(text[i]);
  return n;
}

int EscapeText(const char* text, char* out, int capacity) {
  if (capacity <= 0) return 0;
  int length = 0;
  if (text != nullptr) {
    while (text[length] != 0)
      ++length;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  int written = 0;
  for (int at = 0; at < length;) {
    char piece[kEscapeMax];
    int used = 0;
    const int n = EscapeCharacter(bytes + at, length - at, &used, piece);
    if (written + n > capacity - 1) break;
    for (int i = 0; i < n; ++i)
      out[written++] = piece[i];
    at += used;
  }
  out[written] = 0;
  return written;
}

}  // namespace platform
