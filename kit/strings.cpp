// kit/strings.cpp - padding, case, number conversion and capital-letter helpers.
#include "kit/strings.hpp"

namespace platform {

namespace {
// Holds a width to 0 to 255, what a String can carry, so PadLeft may store into chars directly and
// the length byte cannot wrap.
int ClampWidth(int width) {
  return width < 0 ? 0 : (width > 255 ? 255 : width);
}
}  // namespace

String PadLeft(TextView text, int width, uint8_t fill) {
  width = ClampWidth(width);
  String out;
  const int kept = text.length < width ? text.length : width;
  for (int i = 0; i < kept; ++i)
    out.chars[i] = text[i];
  for (int i = kept; i < width; ++i)
    out.chars[i] = fill;
  out.length = static_cast<uint8_t>(width);
  return out;
}

String PadCenter(TextView text, int width, uint8_t fill) {
  width = ClampWidth(width);
  String out;
  if (text.length >= width) {
    // Both ends lose alike; an odd character more comes off the right.
    int skip = (text.length - width) / 2;
    // "abcdef" at width 3 gives skip 1 and keeps "bcd": one character lost on the left, two on the
    // right.
    out.Assign(TextView(text.chars + skip, width));
    return out;
  }
  // "abc" at width 6 gets one fill character before it; the last loop adds the two after it.
  int before = (width - text.length) / 2;
  for (int i = 0; i < before; ++i)
    out.Append(fill);
  out.Append(text);
  while (out.length < width)
    out.Append(fill);
  return out;
}

// Works on a String copy, so a text beyond 255 characters comes back cut.
String Upper(TextView text) {
  String out(text);
  for (int i = 0; i < out.length; ++i)
    if (out.chars[i] >= 'a' && out.chars[i] <= 'z')
      out.chars[i] = static_cast<uint8_t>(out.chars[i] - 32);
  return out;
}

String IntToText(int32_t number) {
  uint8_t digits[12];
  int n = 0;
  // Negated as unsigned because -2147483648 has no positive int32_t; its magnitude 2147483648 fits
  // here.
  uint32_t magnitude =
      number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
  // Runs at least once, so 0 gives "0". The digits come out lowest first, and the loop below
  // appends them backwards.
  do {
    digits[n++] = static_cast<uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  String out;
  if (number < 0) out.Append('-');
  while (n > 0)
    out.Append(digits[--n]);
  return out;
}

int FirstCapitalPos(TextView text) {
  for (int i = 0; i < text.length; ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') return i + 1;
  return 0;
}

uint8_t FirstCapital(TextView text) {
  int p = FirstCapitalPos(text);
  return p == 0 ? 0 : text[p - 1];
}

int TextToInt(TextView text, int32_t* value) {
  *value = 0;
  int i = 0;
  while (i < text.length && text[i] == ' ')
    ++i;
  bool negative = false;
  // The sign stands before the "$": "-$1F" reads as -31, while "$-1F" fails at position 2.
  if (i < text.length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.length && text[i] == '$') {
    hex = true;
    ++i;
  }
  int first_digit = i;
  uint64_t magnitude = 0;
  for (; i < text.length; ++i) {
    uint8_t c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0) return i + 1;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Tested after every digit, so the magnitude stays below 2^31 and the next multiplication
    // cannot overflow 64 bits. "2147483648" returns 10, its last digit, and leaves *value at 0.
    if (magnitude >= (uint64_t{1} << 31)) return i + 1;
  }
  // No digit at all (an empty text, a lone sign or "$") is an error at the end of the text.
  if (i == first_digit) return i + 1;
  int64_t signed_value =
      negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  *value = static_cast<int32_t>(signed_value);
  return 0;
}

}  // namespace platform
