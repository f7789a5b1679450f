// authoring/markdown.hpp - CommonMark text rendered into the 80-column form a reader of a
// plain text expects (the parsing is cmark's).
#pragma once

#include <string>
#include <vector>

namespace authoring {

struct RenderedHeading {
  int line = 0;  // the rendered line, from 1
  int level = 1;
  std::string title;  // UTF-8
};

struct RenderedMarkdown {
  std::string text;  // UTF-8, lines ended by LF
  std::vector<RenderedHeading> headings;
};

// Headings become a line of their own underlined with = (level 1) or - (below), paragraphs
// are re-wrapped to 80 columns, lists keep their bullets (∙) or numbers and indents, block
// quotes a "> " margin, code blocks their lines verbatim indented by 4, a thematic break is a
// rule of ─; links and images are their text with a number, [1], and the targets are listed
// before the next heading and at the end.
RenderedMarkdown RenderMarkdown(const std::string& utf8);

}  // namespace authoring
