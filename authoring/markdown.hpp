// authoring/markdown.hpp - Markdown (CommonMark with the GitHub extensions) rendered into the
// 80-column form a reader of a plain text expects (the parsing is cmark-gfm's).
#pragma once

#include <string>
#include <vector>

namespace authoring {

// Block quotes and list items nested deeper than this are refused: their margins alone would
// fill the 80 columns long before.
constexpr int kMaxMarkdownNesting = 32;

// The mark in column 80 of a code line cut at column 79. » is in the upper half of code page
// 437 (175), so it is a glyph in every output; → (26) is a control code's place, which text
// output writes as "?" and DOS takes for the end of a text file.
constexpr const char* kCutMark = "\xC2\xBB";

// The parser gives every row of a table as many cells as its heading row has, so a table of
// thousands of columns and rows of one cell would take gigabytes: past this many cells, the
// tables are read as text.
constexpr size_t kMaxTableCells = 250000;

struct RenderedHeading {
  int line = 0;  // the rendered line, from 1
  int level = 1;
  std::string title;  // UTF-8
};

struct RenderedMarkdown {
  std::string text;  // UTF-8, lines ended by LF
  std::vector<RenderedHeading> headings;
  // Code lines too wide for 80 columns, cut at column 79: how many, and the input lines of the
  // first kListedCutLines of them.
  size_t cut_lines = 0;
  std::vector<int> cut_at;
  // Not 0: the tables would have had this many cells, more than kMaxTableCells, and were read
  // as text.
  size_t table_cells = 0;
};

constexpr size_t kListedCutLines = 10;

// Headings become a line of their own underlined with = (level 1) or - (below), paragraphs are
// re-wrapped to 80 columns, lists keep their bullets (∙) or numbers and indents, a task list item
// shows [x] or [ ], block quotes a "> " margin, code blocks their lines verbatim indented by 4 (by
// less when the widest line needs it; a line too wide even then is cut at column 79 and ends in
// kCutMark), a thematic break is a rule of ─. A table is drawn in box lines when its columns fit
// the 80 (long cells wrapped within their column), else each row is a block of "Heading: cell"
// lines. Strikethrough stays between ~~. Links and images are their text with a number, [1], and
// the targets are listed before the next heading and at the end; a link whose text is its target,
// or whose target is a place in the page (#name), is only the text. The walk keeps its own stack,
// so no input nests deep enough to exhaust the program's; blocks nested deeper than
// kMaxMarkdownNesting throw Error naming name and the line.
RenderedMarkdown RenderMarkdown(const std::string& utf8, const std::string& name = "Markdown");

}  // namespace authoring
