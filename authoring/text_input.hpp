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

// One line of the section as code page 437 bytes, with the input line it came from and, for
// each character, its input column (a tab's blanks all carry the tab's column). Without
// columns, a character's column is its place in text.
struct SourceLine {
  std::string text;
  int line = 0;
  std::vector<int> columns;

  int ColumnOf(size_t i) const {
    if (i < columns.size()) return columns[i];
    if (!columns.empty()) return columns.back() + 1 + static_cast<int>(i - columns.size());
    return static_cast<int>(i) + 1;
  }
};

// name is used in error messages only. Throws Error naming name, line and column.
std::vector<SourceLine> ReadText(const std::string& bytes, const std::string& name,
                                 const TextOptions& options);

}  // namespace authoring
