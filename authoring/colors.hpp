// authoring/colors.hpp - colour pairs and characters as the tool's options and manifest name them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace authoring {

struct Colors {
  uint8_t fg = 0;
  uint8_t bg = 0;
  bool operator==(const Colors&) const = default;
};

// One PC text colour: a number 0 to 15 or a name ("light-grey", "LightGray", "yellow").
std::optional<uint8_t> ParseColor(const std::string& text);
// A pair: "FG,BG", "FG/BG" or "FG on BG", each part a colour as above.
std::optional<Colors> ParseColors(const std::string& text);
// The colour's name as the tool prints it ("light grey").
std::string ColorName(uint8_t color);
// A character given as one UTF-8 character that code page 437 has, or as a number 0 to 255.
std::optional<uint8_t> ParseCharacter(const std::string& text);
// "on"/"off", "yes"/"no", "true"/"false", "1"/"0".
std::optional<bool> ParseSwitch(const std::string& text);

}  // namespace authoring
