// fuzz/markdown_fuzz.cpp - arbitrary Markdown through the renderer and the text input after it.
//
// Properties: RenderMarkdown refuses (authoring::Error: nesting too deep) or renders, whatever
// the nesting, without exhausting the stack; every line of a table's box is as wide as its top
// line and at most 80 columns, and no code line passes 80 columns, once the text input has
// turned the rendering into stored lines (for text in ASCII, whose width the renderer knows
// exactly).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/error.hpp"
#include "authoring/markdown.hpp"
#include "authoring/text_input.hpp"
#include "fuzz/fuzz_file.hpp"

namespace {

bool Ascii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80 || (c < 32 && c != '\n' && c != '\t')) return false;
  return true;
}

// Whether the line is one of a box's (from ASCII input only the renderer makes the code page
// 437 bytes of its corners and sides, ┌ │ ╞ ├ └); a top line ┌ sets the width of those after it.
bool BoxLine(const std::string& line, size_t* top) {
  if (line.find('\xDA') != std::string::npos) *top = line.size();
  return line.find_first_of("\xDA\xB3\xC6\xC3\xC0") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  authoring::RenderedMarkdown rendered;
  try {
    rendered = authoring::RenderMarkdown(text, "fuzz.md");
  } catch (const authoring::Error&) {
    return 0;
  }
  if (!Ascii(text)) return 0;
  authoring::TextOptions options;
  options.wrap = true;
  std::vector<authoring::SourceLine> lines;
  try {
    lines = authoring::ReadText(rendered.text, "fuzz.md (rendered)", options);
  } catch (const authoring::Error&) {
    return 0;
  }
  size_t top = 0;
  for (const authoring::SourceLine& line : lines) {
    if (line.text.size() > static_cast<size_t>(authoring::kScreenColumns))
      fuzz::Broken("a stored line wider than 80 columns");
    if (BoxLine(line.text, &top) && line.text.size() != top)
      fuzz::Broken("a table's line is not as wide as its top line");
  }
  return 0;
}
