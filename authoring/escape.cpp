// authoring/escape.cpp - Escaped, over the platform's EscapeCharacter.
#include "authoring/escape.hpp"

#include <cstdint>

#include "kit/escape.hpp"

namespace authoring {

std::string Escaped(const std::string& text) {
  std::string shown;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int length = static_cast<int>(text.size());
  for (int at = 0; at < length;) {
    char piece[platform::kEscapeMax];
    int used = 0;
    const int n = platform::EscapeCharacter(bytes + at, length - at, &used, piece);
    shown.append(piece, static_cast<size_t>(n));
    at += used;
  }
  return shown;
}

std::string EscapedMessage(const std::string& text) {
  std::string shown;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    shown += Escaped(text.substr(start, end - start)) + "\n";
  return shown + Escaped(text.substr(start));
}

}  // namespace authoring
