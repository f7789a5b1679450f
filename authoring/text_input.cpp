// authoring/text_input.cpp - reading a section's text: characters, line ends, tabs, wrapping.
#include "authoring/text_input.hpp"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "authoring/cp437_text.hpp"
#include "authoring/error.hpp"
#include "platform/cp437.hpp"
#include "startup/format.hpp"

namespace authoring {

namespace {

constexpr uint8_t kEndOfLine = format::kEndOfLine;
constexpr int kTabStop = 8;

std::string CodePointName(uint32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

// A line as read, before wrapping: its characters and, for each, the input column it came
// from (a tab's blanks all carry the tab's column).
struct RawLine {
  std::string text;
  std::vector<int> columns;
  int line = 0;
};

// Splits a line wider than 80 columns at the last blank that leaves at most 80 columns in
// front of it; a word longer than the line is cut at column 80. The blanks at a break go.
// The rest of the line is taken by its place in raw, never copied, so that a line of many
// megabytes is wrapped in one pass.
void WrapLine(const RawLine& raw, std::vector<SourceLine>* out) {
  const std::string& text = raw.text;
  const auto piece = [&](size_t from, size_t to) {
    out->push_back({text.substr(from, to - from), raw.line,
                    std::vector<int>(raw.columns.begin() + static_cast<ptrdiff_t>(from),
                                     raw.columns.begin() + static_cast<ptrdiff_t>(to))});
  };
  size_t start = 0;
  while (text.size() - start > static_cast<size_t>(kScreenColumns)) {
    const std::string_view rest(text.data() + start, text.size() - start);
    size_t cut = rest.rfind(' ', kScreenColumns);
    size_t resume = 0;
    if (cut == std::string_view::npos || rest.find_first_not_of(' ') >= cut) {
      cut = kScreenColumns;
      resume = kScreenColumns;
    } else {
      resume = cut;
      while (cut > 0 && rest[cut - 1] == ' ')
        --cut;
    }
    while (resume < rest.size() && rest[resume] == ' ')
      ++resume;
    piece(start, start + cut);
    start += resume;
    if (start == text.size()) return;  // only blanks followed the break
  }
  piece(start, text.size());
}

}  // namespace

std::vector<SourceLine> ReadText(const std::string& bytes, const std::string& name,
                                 const TextOptions& options) {
  std::vector<RawLine> raw_lines;
  RawLine current;
  current.line = 1;
  int column = 0;  // input column of the character being read, from 1
  bool line_open = false;
  size_t pos = 0;
  if (!options.cp437 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;  // a byte-order mark
  const auto end_line = [&]() {
    raw_lines.push_back(current);
    current = RawLine();
    current.line = static_cast<int>(raw_lines.size()) + 1;
    column = 0;
    line_open = false;
  };
  while (pos < bytes.size()) {
    ++column;
    uint32_t cp = 0;
    if (options.cp437) {
      cp = static_cast<uint8_t>(bytes[pos++]);
    } else if (!NextCodePoint(bytes, &pos, &cp)) {
      throw Error(name, current.line, column,
                  "not valid UTF-8 (use --cp437 for code page 437 text)");
    }
    if (cp == '\r') {
      if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
      end_line();
      continue;
    }
    if (cp == '\n') {
      end_line();
      continue;
    }
    line_open = true;
    if (cp == '\t') {
      do {
        current.text.push_back(' ');
        current.columns.push_back(column);
      } while (current.text.size() % kTabStop != 0);
      continue;
    }
    int byte = 0;
    if (options.cp437) {
      byte = static_cast<int>(cp);
    } else {
      byte = platform::Cp437FromUnicode(cp);
      if (byte < 0)
        throw Error(name, current.line, column,
                    "the character " + CodePointName(cp) + " has no place in code page 437");
    }
    if (byte == kEndOfLine)
      throw Error(name, current.line, column,
                  "the character 234 (\xCE\xA9) cannot be stored: it is the line end of the "
                  "stored text");
    current.text.push_back(static_cast<char>(byte));
    current.columns.push_back(column);
  }
  if (line_open) end_line();

  std::vector<SourceLine> lines;
  for (const RawLine& raw : raw_lines) {
    if (static_cast<int>(raw.text.size()) <= kScreenColumns) {
      lines.push_back({raw.text, raw.line, raw.columns});
    } else if (options.wrap) {
      WrapLine(raw, &lines);
    } else {
      throw Error(name, raw.line, raw.columns[kScreenColumns],
                  "the line is " + std::to_string(raw.text.size()) +
                      " columns wide; at most 80 fit (wrapping is off)");
    }
  }
  return lines;
}

}  // namespace authoring
