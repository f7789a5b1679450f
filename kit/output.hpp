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

// Writes the text in the encoding into out, which holds at least kEncodedCharMax bytes for each
// character; returns the number of bytes written. Code page 437 is copied unchanged.
int EncodeText(TextView text, TextEncoding encoding, uint8_t* out);

}  // namespace platform
