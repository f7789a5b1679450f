// authoring/text_input.hpp - a text file turned into the lines of one section.
//
// Input is UTF-8 (or code page 437 bytes). CR LF, LF and CR all end a line, a last line
// without a line end is still a line, tabs go to the next 8-column stop, and lines wider than
// 80 columns are wrapped at a word boundary or refused.
#pragma once

#include <string>
#include <vector>

namespace authoring {

constexpr int kScreenColumns = 80;

struct TextOptions {
  bool cp437 = false;  // the input holds code page 437 bytes rather than UTF-8
  bool wrap = true;    // wrap wide lines; off: refuse them
};

// One line of the section as code page 437 bytes, with the input line it came from.
struct SourceLine {
  std::string text;
  int line = 0;
};

// name is used in error messages only. Throws Error naming name, line and column.
std::vector<SourceLine> ReadText(const std::string& bytes, const std::string& name,
                                 const TextOptions& options);

}  // namespace authoring
