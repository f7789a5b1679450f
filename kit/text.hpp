// kit/text.hpp - length-prefixed texts of fixed capacity, the only string type of the core.
//
// A text is a length byte and up to Capacity characters (bytes of code page 437). Whatever is
// put into a text beyond its capacity is cut off, never written past the buffer.
#pragma once

#include <cstdint>

namespace platform {

// A read-only view of characters: what every kit and string operation takes, so that texts of
// any capacity and string literals can be passed alike.
struct TextView {
  const uint8_t* chars = nullptr;
  int length = 0;

  constexpr TextView() = default;
  constexpr TextView(const uint8_t* c, int n) : chars(c), length(n < 0 ? 0 : n) {}
  // A literal may hold any byte but 0; code page 437 glyphs are written as escapes ("\x18").
  TextView(const char* s) : chars(reinterpret_cast<const uint8_t*>(s)), length(0) {
    while (s != nullptr && s[length] != 0)
      ++length;
  }
  constexpr uint8_t operator[](int i) const { return chars[i]; }
};

template <int Capacity>
struct Text {
  static_assert(Capacity > 0 && Capacity <= 255, "a length byte counts at most 255");
  static constexpr int kCapacity = Capacity;

  uint8_t length = 0;
  // Only the first length characters mean anything, so a new text clears none: clearing all
  // of them cost a loop in every function that makes one (about 900 bytes of the DOS stub).
  uint8_t chars[Capacity];

  constexpr Text() = default;
  constexpr Text(TextView v) { Assign(v); }

  constexpr void Assign(TextView v) {
    int n = v.length < Capacity ? v.length : Capacity;
    for (int i = 0; i < n; ++i)
      chars[i] = v.chars[i];
    length = static_cast<uint8_t>(n);
  }
  // Appending to a full text drops the character.
  constexpr void Append(uint8_t c) {
    if (length < Capacity) chars[length++] = c;
  }
  constexpr void Append(TextView v) {
    for (int i = 0; i < v.length; ++i)
      Append(v.chars[i]);
  }
  constexpr void Cut(int n) {
    if (n >= 0 && n < length) length = static_cast<uint8_t>(n);
  }
  constexpr operator TextView() const { return TextView(chars, length); }
  constexpr TextView View() const { return TextView(chars, length); }
  constexpr uint8_t operator[](int i) const { return chars[i]; }
};

// The working text of the Parts: up to 255 characters.
using String = Text<255>;

// Reads a stored string field (a length byte, then the characters): the length byte is taken
// as it stands but never beyond the field's capacity, so a damaged field cannot overrun.
constexpr TextView FieldText(const uint8_t* field, int capacity) {
  int n = field[0];
  return TextView(field + 1, n < capacity ? n : capacity);
}

}  // namespace platform
