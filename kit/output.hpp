// kit/output.hpp - code page 437 text put into the encoding of the program's output.
//
// The backend names the encoding its system's tools expect (OutputEncoding); the encoding itself
// is portable code, the same for every backend.
#pragma once

#include <cstdint>

#include "kit/text.hpp"
#include "platform/platform.hpp"

namespace platform {

// The most bytes EncodeText makes of one character.
constexpr int kEncodedCharMax = 3;

// EncodeText's UTF-8: each character as the UTF-8 of its glyph.
int EncodeUtf8(TextView text, uint8_t* out);

// Writes the text in the encoding into out, which holds at least kEncodedCharMax bytes for each
// character; returns the number of bytes written. Code page 437 is copied unchanged. Inline, so
// that a program whose backend names code page 437 as a constant (DOS) leaves the UTF-8 and its
// glyph tables out (about 600 bytes of a 32 KiB stub).
[[gnu::always_inline]] inline int EncodeText(TextView text, TextEncoding encoding, uint8_t* out) {
  if (encoding != TextEncoding::kCp437) return EncodeUtf8(text, out);
  for (int i = 0; i < text.length; ++i)
    out[i] = text[i];
  return text.length;
}

}  // namespace platform
