// kit/output.cpp - code page 437 text put into the encoding of the program's output.
#include "kit/output.hpp"

#include "format/cp437.hpp"

namespace platform {

int EncodeUtf8(TextView text, uint8_t* out) {
  int n = 0;
  for (int i = 0; i < text.length; ++i) {
    char glyph[kEncodedCharMax];
    const int length = Cp437ToUtf8(text[i], glyph);
    for (int k = 0; k < length; ++k)
      out[n++] = static_cast<uint8_t>(glyph[k]);
  }
  return n;
}

}  // namespace platform
