// authoring/binary_check.hpp - telling a text input from a program, an image or an archive
// before it is built into a document of replacement characters.
#pragma once

#include <cstddef>
#include <string>

namespace authoring {

// Control characters are counted in the first this many bytes.
constexpr size_t kBinarySample = 64 * 1024;

// Fed the input's bytes in order (all of them, or until it refuses); Finish decides.
class BinaryCheck {
 public:
  // cp437: the bytes are code page 437, where 1 to 31 are glyphs, so only NUL tells a binary
  // file. wide: the encoding has NUL bytes in every text (UTF-16, UTF-32): nothing is checked.
  BinaryCheck(const std::string& name, bool cp437, bool wide);

  // Throws Error at the first NUL byte.
  void Feed(const char* data, size_t size);
  // Throws Error when more than one byte in 20 of the sample, and 16 bytes or more, are control
  // characters other than the tab, line ends, form feed and backspace (overstruck manual pages).
  void Finish();

 private:
  std::string name_;
  bool cp437_;
  bool wide_;
  size_t seen_ = 0;
  size_t controls_ = 0;
  int line_ = 1;
};

// Whether an iconv encoding name is one of the UTF-16 or UTF-32 forms (UCS-2, UCS-4 too).
bool IsWideEncoding(const std::string& encoding);

}  // namespace authoring
