// authoring/strings.hpp - the tool's one trimming of blanks.
#pragma once

#include <string>

namespace authoring {

// The blanks around an option's or a manifest's value, and around a stored line (whose tabs
// were turned into spaces as it was read).
constexpr const char* kBlanks = " \t";

// text without the characters of cut at its start and at its end.
std::string Trim(const std::string& text, const char* cut = kBlanks);

}  // namespace authoring
