// platform/linux/param_string.cpp - the plain parameterised terminfo strings, expanded
// without the general interpreter.
#include "platform/linux/param_string.hpp"

namespace platform::terminal {

namespace {

size_t WriteDecimal(int value, char* out) {
  char digits[12];
  size_t n = 0;
  // As unsigned, so that the most negative number has its digits too.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (n > 0)
    out[length++] = digits[--n];
  return length;
}

size_t DecimalLength(int value) {
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  size_t n = value < 0 ? 2 : 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++n;
  }
  return n;
}

}  // namespace

bool ParamString::Compile(const char* capability) {
  pieces_ = 0;
  increment_ = false;
  if (capability == nullptr) return false;
  size_t used = 0;
  int pieces = 0;
  int numbers = 0;
  bool pushed = false;
  auto add_text = [&](char c) {
    if (used == sizeof text_) return false;
    if (pieces == 0 || piece_[pieces - 1].kind != kText) {
      if (pieces == static_cast<int>(sizeof piece_ / sizeof piece_[0])) return false;
      piece_[pieces++] = Piece{kText, static_cast<uint8_t>(used), 0};
    }
    // Padding ("$<5>") is for tputs, which the backend does not use: such a string is left to the
    // interpreter and the stripping after it.
    if (c == '<' && used > 0 && text_[used - 1] == '$') return false;
    text_[used++] = c;
    ++piece_[pieces - 1].length;
    return true;
  };
  for (const char* s = capability; *s != 0; ++s) {
    if (*s != '%') {
      if (!add_text(*s)) return false;
      continue;
    }
    ++s;
    if (*s == '%') {
      if (!add_text('%')) return false;
    } else if (*s == 'i' && !pushed && !increment_) {
      // The interpreter adds 1 where it meets %i: after a parameter was taken, or a second
      // time, the result would differ.
      increment_ = true;
    } else if (*s == 'p' && (s[1] == '1' || s[1] == '2') && s[2] == '%' && s[3] == 'd') {
      if (pieces == static_cast<int>(sizeof piece_ / sizeof piece_[0]) || numbers == 4)
        return false;
      ++numbers;
      piece_[pieces++] = Piece{s[1] == '1' ? kFirst : kSecond, 0, 0};
      pushed = true;
      s += 3;
    } else {
      return false;
    }
  }
  // An empty string stays refused: it needs no expansion.
  pieces_ = pieces;
  text_length_ = used;
  return pieces_ > 0;
}

size_t ParamString::Length(int a, int b) const {
  if (increment_) {
    ++a;
    ++b;
  }
  size_t n = text_length_;
  for (int i = 0; i < pieces_; ++i)
    if (piece_[i].kind != kText) n += DecimalLength(piece_[i].kind == kFirst ? a : b);
  return n;
}

size_t ParamString::Expand(int a, int b, char* out) const {
  if (increment_) {
    ++a;
    ++b;
  }
  size_t n = 0;
  for (int i = 0; i < pieces_; ++i) {
    const Piece& p = piece_[i];
    if (p.kind == kText) {
      for (size_t k = 0; k < p.length; ++k)
        out[n++] = text_[p.start + k];
    } else {
      n += WriteDecimal(p.kind == kFirst ? a : b, out + n);
    }
  }
  out[n] = 0;
  return n;
}

}  // namespace platform::terminal
