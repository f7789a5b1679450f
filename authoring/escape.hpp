// authoring/escape.hpp - the tool's form of the shared escaping, for std::string, and the one
// writer of its messages.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace authoring {

// text with every control character, bidirectional control and byte of invalid UTF-8 written
// as a visible escape (\e, \x9b, \u202e), as the viewer's messages show them.
std::string Escaped(const std::string& text);

// Writes "selfdoc: " and the message to err, and each of the further lines indented below it:
// every line escaped as Escaped does, a line break within one included, so that only the
// message's own lines end where it means them to.
void WriteMessage(std::ostream& err, const std::string& message,
                  const std::vector<std::string>& more = {});

}  // namespace authoring
