// platform/windows/output.cpp - standard output on Windows: UTF-8 with CR LF line ends.
//
// Windows tools read UTF-8 today, and a text file there ends its lines with CR LF: each line
// feed the program writes goes out as CR LF. A console takes the text as UTF-16. The bytes are
// held in a buffer and go out in large pieces, the last one at FlushStandardOutput.
#include "platform/windows/windows.hpp"

#include "platform/platform.hpp"

namespace {

constexpr uint32_t kBufferSize = 4096;
uint8_t buffer_[kBufferSize];
uint32_t held_ = 0;
uint32_t error_ = 0;

// Writes what is held up to the last whole character, keeping the rest for the next piece.
void WriteHeld(bool all) {
  uint32_t n = held_;
  if (!all) {
    uint32_t back = 0;
    while (back < 3 && back < n && (buffer_[n - 1 - back] & 0xC0) == 0x80)
      ++back;
    if (back < n && (buffer_[n - 1 - back] & 0xC0) == 0xC0) n -= back + 1;
  }
  if (error_ == 0) error_ = windows::WriteUtf8(GetStdHandle(STD_OUTPUT_HANDLE), buffer_, n);
  for (uint32_t i = n; i < held_; ++i)
    buffer_[i - n] = buffer_[i];
  held_ -= n;
}

void Put(uint8_t byte) {
  if (held_ == kBufferSize) WriteHeld(false);
  buffer_[held_++] = byte;
}

}  // namespace

namespace platform {

TextEncoding OutputEncoding() {
  return TextEncoding::kUtf8;
}

bool StandardOutputIsScreen() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

int WriteStandardOutput(const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (bytes[i] == '\n') Put('\r');
    Put(bytes[i]);
  }
  return static_cast<int>(error_);
}

int FlushStandardOutput() {
  WriteHeld(true);
  return static_cast<int>(error_);
}

}  // namespace platform
