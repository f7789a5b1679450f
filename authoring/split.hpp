// authoring/split.hpp - a long text cut into sections: at its own headings where it has them,
// else (and where a part is still too long) at a blank line near the section's limit.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "authoring/text_input.hpp"
#include "format/format.hpp"

namespace authoring {

// A heading the text's own markup names (Markdown): its input line and rank (1 the highest).
struct MarkedHeading {
  int line = 0;
  int level = 1;
};

struct SplitRule {
  bool split = true;     // off: the text stays one section, whatever its length
  std::string split_at;  // a regular expression: every line it matches begins a section
  int split_lines = format::kMaxLines;  // the most lines one section takes
  // Given: the text is cut at these (the highest rank that occurs twice), whatever its length.
  std::vector<MarkedHeading> marked;
};

// One section of a text: lines [begin, end) and its title in code page 437.
struct TextPart {
  std::string title;
  size_t begin = 0;
  size_t end = 0;
};

// Whether lines [begin, end) fit one section (its compressed block included).
using PartFits = std::function<bool(size_t begin, size_t end)>;

// The sections of a text titled title (code page 437). A text of at most split_lines lines
// with no split_at stays whole. Headings: Markdown "#" lines, lines underlined with === or
// ---, a manual page's unindented capitalised section names, a changelog's version entries.
// Throws Error (naming name) for a split_at that is not a regular expression.
std::vector<TextPart> SplitText(const std::vector<SourceLine>& lines, const std::string& title,
                                const SplitRule& rule, const PartFits& fits,
                                const std::string& name);

// A title cut to fit capacity with room for the " (N)" of continued parts kept in mind.
std::string CutTitle(const std::string& title, size_t capacity);

}  // namespace authoring
