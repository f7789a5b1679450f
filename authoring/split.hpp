// authoring/split.hpp - a long text cut into sections: at its own headings where it has them,
// with neighbouring entries sharing a section up to the section's limit, else at a blank line
// near that limit.
#pragma once

#include <cstddef>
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
  std::string split_at;  // a regular expression (RE2): every line it matches begins a section
  // On: every heading of the highest rank that occurs twice begins a section, whatever the
  // text's length; off: headings only say where a text too long for one section may be cut.
  bool split_headings = false;
  int split_lines = format::kMaxLines;  // the most lines one section takes
  // The headings of a rendered text (Markdown), used instead of those found in its lines.
  std::vector<MarkedHeading> marked;
};

// One section of a text: lines [begin, end) and its title in code page 437.
struct TextPart {
  std::string title;
  size_t begin = 0;
  size_t end = 0;
};

// How a text was cut, for the note that tells the author.
enum class SplitHow {
  kWhole,           // one section
  kSplitAt,         // one section from each line split_at matches
  kSplitAtPacked,   // so many matches that neighbouring ones share sections
  kHeadings,        // one section a heading (split_headings)
  kHeadingsPacked,  // at its headings, neighbouring entries sharing sections (too long)
  kSize,            // no heading to cut at: at blank lines near the limit
};

struct SplitResult {
  std::vector<TextPart> parts;
  SplitHow how = SplitHow::kWhole;
  size_t matches = 0;      // the lines split_at matched (or the headings cut at)
  bool fits_one = true;    // the whole text fits one section
  bool cut_again = false;  // a part the author's cut gave was too long and was cut by size
};

// The sections of a text titled title (code page 437). A text that fits one section stays
// whole unless split_at or split_headings ask otherwise. Headings: Markdown "#" lines, lines
// underlined with === or ---, a manual page's unindented capitalised section names, a
// changelog's version entries. Throws Error (naming name) for a split_at that is not a regular
// expression.
SplitResult SplitText(const std::vector<SourceLine>& lines, const std::string& title,
                      const SplitRule& rule, const std::string& name);

// Why pattern is not a regular expression the splitter takes (RE2's syntax); empty when it is.
std::string SplitAtError(const std::string& pattern);

// Whether lines [begin, end) fit one section: at most 790 lines, and a compressed block of at
// most 50000 bytes (worked out from the byte counts alone, without encoding).
bool PartFits(const std::vector<SourceLine>& lines, size_t begin, size_t end);

// A title cut to fit capacity with room for the " (N)" of continued parts kept in mind.
std::string CutTitle(const std::string& title, size_t capacity);

}  // namespace authoring
