// authoring/binary_check.cpp - NUL bytes and the share of control characters.
#include "authoring/binary_check.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "authoring/error.hpp"

namespace authoring {

namespace {

constexpr const char* kRefusal = "looks like a binary file; --binary to build it anyway";
// A file with 15 control characters or fewer passes whatever its length, so 3 of them in 20 bytes
// are no reason to refuse it.
constexpr size_t kFewControls = 16;

bool IsControl(unsigned char c) {
  if (c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\b') return false;
  return c < 32 || c == 127;
}

}  // namespace

BinaryCheck::BinaryCheck(const std::string& name, bool cp437, bool wide)
    : name_(name), cp437_(cp437), wide_(wide) {}

// The NUL search covers the whole piece, also past the sample. line_ holds the line ends of
// earlier pieces, so the refusal names the line within the whole file.
void BinaryCheck::Feed(const char* data, size_t size) {
  if (wide_) return;
  if (const void* nul = std::memchr(data, 0, size)) {
    const size_t at = static_cast<size_t>(static_cast<const char*>(nul) - data);
    throw Error(name_, line_ + static_cast<int>(std::count(data, data + at, '\n')), 0, kRefusal);
  }
  line_ += static_cast<int>(std::count(data, data + size, '\n'));
  if (cp437_) return;
  // With 60000 bytes seen, a piece of 10000 adds 5536. The inner min keeps the unsigned
  // subtraction from going below zero.
  const size_t sampled = std::min(size, kBinarySample - std::min(kBinarySample, seen_));
  for (size_t i = 0; i < sampled; ++i)
    controls_ += IsControl(static_cast<unsigned char>(data[i])) ? 1 : 0;
  seen_ += sampled;
  // sampled is 0 once the sample is full, so this early verdict falls once.
  if (sampled > 0 && seen_ == kBinarySample) Finish();
}

void BinaryCheck::Finish() {
  // A short text with a stray control character or two is still a text.
  if (!wide_ && !cp437_ && controls_ >= kFewControls && controls_ * 20 > seen_)
    throw Error(name_, 0, 0, kRefusal);
}

bool IsWideEncoding(const std::string& encoding) {
  std::string name;
  for (char c : encoding)
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "utf-16le" has become UTF16LE by now; a match counts only at the start.
  for (const char* wide : {"UTF16", "UTF32", "UCS2", "UCS4", "UNICODE"})
    if (name.rfind(wide, 0) == 0) return true;
  return false;
}

}  // namespace authoring
