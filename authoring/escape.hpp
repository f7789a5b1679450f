// authoring/escape.hpp - the tool's form of the shared escaping, for std::string.
#pragma once

#include <string>

namespace authoring {

// text with every control character, bidirectional control and byte of invalid UTF-8 written
// as a visible escape (\e, \x9b, \u202e), as the viewer's messages show them.
std::string Escaped(const std::string& text);

// A message of one or more lines: each line escaped as Escaped does, the line ends kept.
std::string EscapedMessage(const std::string& text);

}  // namespace authoring
