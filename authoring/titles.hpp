// authoring/titles.hpp - a section's title taken from its file's name.
#pragma once

#include <string>

namespace authoring {

struct DerivedTitle {
  std::string cp437;  // at most 40 characters
  bool cut = false;   // the name was longer and lost its end
};

// The file's name without a known text extension (.txt .md .text .asc; any other stays:
// MPL-2.0), its first letter a capital so that the contents menu's letter keys reach it, each
// character code page 437 lacks in its closest form. Throws Error naming path when nothing is
// left.
DerivedTitle TitleFromFileName(const std::string& path);

// Whether the file's name ends in .md or .markdown (rendered as Markdown by default).
bool IsMarkdownName(const std::string& path);

}  // namespace authoring
