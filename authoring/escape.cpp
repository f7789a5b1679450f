// authoring/escape.cpp - Escaped, over the platform's EscapeCharacter, and the messages.
#include "authoring/escape.hpp"

#include <cstdint>

#include "kit/escape.hpp"

namespace authoring {

// Makes messages printable: Escaped walks the text through platform::EscapeCharacter, and
// WriteMessage escapes each line by itself before adding its own line breaks.
std::string Escaped(const std::string& text) {
  std::string shown;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int length = static_cast<int>(text.size());
  for (int at = 0; at < length;) {
    char piece[platform::kEscapeMax];
    int used = 0;
    const int n = platform::EscapeCharacter(bytes + at, length - at, &used, piece);
    shown.append(piece, static_cast<size_t>(n));
    // used has to be at least 1, or the loop would not end.
    at += used;
  }
  return shown;
}

void WriteMessage(std::ostream& err, const std::string& message,
                  const std::vector<std::string>& more) {
  // Put together whole, then handed to err in one insertion.
  std::string text = "selfdoc: " + Escaped(message) + "\n";
  for (const std::string& line : more)
    text += "  " + Escaped(line) + "\n";
  err << text;
}

}  // namespace authoring
