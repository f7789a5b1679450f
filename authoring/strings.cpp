// authoring/strings.cpp - the tool's one trimming of blanks.
#include "authoring/strings.hpp"

namespace authoring {

std::string Trim(const std::string& text, const char* cut) {
  const size_t begin = text.find_first_not_of(cut);
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(cut) - begin + 1);
}

}  // namespace authoring
