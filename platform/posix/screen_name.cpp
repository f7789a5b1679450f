// platform/posix/screen_name.cpp - a UTF-8 file name in code page 437, for the screens.
#include "platform/posix/screen_name.hpp"

#include <cstdint>

#include "format/cp437.hpp"

namespace platform::posix {

namespace {

// The code point of the UTF-8 sequence at text, and its length in *used; -1 for bytes that are no
// complete, shortest sequence (one byte is then used).
int32_t DecodeUtf8(const uint8_t* text, int* used) {
  *used = 1;
  const uint8_t lead = text[0];
  if (lead < 0x80) return lead;
  int length = 0;
  int32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return -1;
    code = (code << 6) | (text[i] & 0x3F);
  }
  constexpr int32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  *used = length;
  return code;
}

}  // namespace

void Utf8NameToCp437(const char* name, char* out, int capacity) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(name);
  int n = 0;
  for (int i = 0; bytes[i] != 0 && n < capacity - 1;) {
    int used = 1;
    const int32_t code = DecodeUtf8(bytes + i, &used);
    const int byte = code >= 32 ? Cp437FromUnicode(static_cast<uint32_t>(code)) : -1;
    out[n++] = byte > 0 ? static_cast<char>(byte) : '?';
    i += used;
  }
  out[n] = 0;
}

}  // namespace platform::posix
