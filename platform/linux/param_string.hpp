// platform/linux/param_string.hpp - the plain parameterised terminfo strings (cursor address,
// cursor right, scroll region, scroll and erase by a count) put together without the general
// interpreter.
//
// Nearly every terminal's strings of this kind are literal text around %i, %p1%d and %p2%d. The
// screen writer weighs a cursor move for almost every cell it writes; the general interpreter
// (TerminfoExpand) runs through the whole string each time, this takes a few dozen instructions.
// A string that uses any more of the language is refused, and its caller goes on using
// TerminfoExpand.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::terminal {

class ParamString {
 public:
  // The longest expansion: the literal text and at most four numbers of up to 11 characters.
  static constexpr size_t kMaxLength = 48 + 4 * 11;

  // False, and Expand not to be used, when capability is null or not of the plain kind.
  bool Compile(const char* capability);
  bool compiled() const { return pieces_ > 0; }
  // The string with a and b put in, as TerminfoExpand gives it; out holds kMaxLength + 1 bytes.
  // Returns the length (the text is also ended by a 0).
  size_t Expand(int a, int b, char* out) const;
  // The length Expand would give, without writing anything.
  size_t Length(int a, int b) const;

 private:
  struct Piece {
    uint8_t kind;  // kText, or the parameter written in decimal: kFirst, kSecond
    uint8_t start;
    uint8_t length;
  };
  static constexpr uint8_t kText = 0;
  static constexpr uint8_t kFirst = 1;
  static constexpr uint8_t kSecond = 2;

  char text_[48] = {};
  Piece piece_[12] = {};
  int pieces_ = 0;
  size_t text_length_ = 0;
  bool increment_ = false;  // %i: both parameters count from 1
};

}  // namespace platform::terminal
