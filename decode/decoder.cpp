// decode/decoder.cpp - placeholder until the decoder lands.
#include "decode/decoder.hpp"

#include "decode/line_table.hpp"

namespace decode {

void DecodeSection(const uint8_t*, uint16_t, const uint8_t*) {
  LineCount = 0;
}

}  // namespace decode
