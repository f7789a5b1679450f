// authoring/colors.cpp - names of the 16 PC text colours, and the other small option values.
#include "authoring/colors.hpp"

#include <cctype>

#include "authoring/cp437_text.hpp"
#include "authoring/strings.hpp"

namespace authoring {

namespace {

// Turns option text into colour numbers, colour pairs, character codes and switches, and colour
// numbers back into names. The parsers answer nullopt for text they cannot read, so the caller
// decides what to report. ParseColors splits its text and hands both halves to ParseColor, which
// tries a number first and then compares names in Normalize's form. A name's place in this table
// is its colour number, so the order must not change.
const char* const kColorNames[16] = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white",
};

// Lower case without blanks, dashes and underscores; "gray" is "grey".
std::string Normalize(const std::string& text) {
  std::string n;
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '_' || c == '\t') continue;
    n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  for (size_t at = n.find("gray"); at != std::string::npos; at = n.find("gray"))
    n.replace(at, 4, "grey");
  return n;
}

std::optional<unsigned> ParseNumber(const std::string& text, unsigned max) {
  std::string t = Trim(text);
  // Three digits at most keep value at 999 or less, so the sum cannot overflow. "007" gives 7,
  // while "0007" is refused although its value is in range.
  if (t.empty() || t.size() > 3) return std::nullopt;
  unsigned value = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

}  // namespace

std::optional<uint8_t> ParseColor(const std::string& text) {
  if (auto number = ParseNumber(text, 15)) return static_cast<uint8_t>(*number);
  std::string n = Normalize(text);
  // The table has only a light and a dark grey; plain "grey" is taken as the light one.
  if (n == "grey") return 7;
  for (int i = 0; i < 16; ++i)
    if (n == Normalize(kColorNames[i])) return static_cast<uint8_t>(i);
  return std::nullopt;
}

std::optional<Colors> ParseColors(const std::string& text) {
  std::string fg;
  std::string bg;
  // Only the first separator splits: "7,1,2" leaves "1,2" for the background, which ParseColor
  // refuses.
  size_t at = text.find_first_of(",/");
  if (at != std::string::npos) {
    fg = text.substr(0, at);
    bg = text.substr(at + 1);
  } else {
    std::string lower;
    for (char c : text)
      lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // Lower-casing keeps every byte in its place, so a position in lower also holds in text:
    // "Yellow ON blue" splits at 6 and the background starts at 10.
    at = lower.find(" on ");
    if (at == std::string::npos) return std::nullopt;
    fg = text.substr(0, at);
    bg = text.substr(at + 4);
  }
  auto f = ParseColor(fg);
  auto b = ParseColor(bg);
  if (!f || !b) return std::nullopt;
  return Colors{*f, *b};
}

std::string ColorName(uint8_t color) {
  return color < 16 ? kColorNames[color] : "not a colour";
}

std::optional<uint8_t> ParseCharacter(const std::string& text) {
  // Digits are a character code, not the character itself: "5" gives 5, not 53. "256" fails here
  // and then again below, because it is more than one character.
  if (auto number = ParseNumber(text, 255)) return static_cast<uint8_t>(*number);
  std::string bytes;
  if (!Utf8ToCp437(text, &bytes) || bytes.size() != 1) return std::nullopt;
  return static_cast<uint8_t>(bytes[0]);
}

std::optional<bool> ParseSwitch(const std::string& text) {
  std::string n = Normalize(text);
  if (n == "on" || n == "yes" || n == "true" || n == "1") return true;
  if (n == "off" || n == "no" || n == "false" || n == "0") return false;
  return std::nullopt;
}

}  // namespace authoring
