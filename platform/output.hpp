// platform/output.hpp - text the program writes beside the screen: standard output, and the
// encoding of the text files it writes.
//
// Which encoding a system's tools expect is the backend's choice: code page 437 bytes as they
// stand (MS-DOS), or each byte's glyph as UTF-8 (Linux). The core only asks.
#pragma once

#include <cstdint>

#include "kit/text.hpp"

namespace platform {

enum class TextEncoding : uint8_t {
  kCp437,  // the bytes as stored
  kUtf8,   // each byte as the UTF-8 of the glyph the screen shows for it
};

// The encoding of standard output and of the files print to disk writes. Backend.
TextEncoding OutputEncoding();

// Standard output is the screen the program would take over (a terminal), not a file or a pipe.
// Backend.
bool StandardOutputIsScreen();
// Writes bytes to standard output; returns 0 or the I/O error's number. A backend may hold them
// back until FlushStandardOutput, which returns the error of any write not yet reported.
int WriteStandardOutput(const uint8_t* bytes, uint32_t count);
int FlushStandardOutput();

// The most bytes EncodeText makes of one character.
constexpr int kEncodedCharMax = 3;

// Writes the text in the encoding into out, which holds at least kEncodedCharMax bytes for each
// character; returns the number of bytes written. Code page 437 is copied unchanged.
int EncodeText(TextView text, TextEncoding encoding, uint8_t* out);

}  // namespace platform
