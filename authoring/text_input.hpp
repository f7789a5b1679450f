// authoring/text_input.hpp - a text file turned into the stored lines of a document.
//
// Input is UTF-8, another encoding iconv knows, or code page 437 bytes. It is normalised to
// NFC, and a character code page 437 lacks is replaced by its closest form (each replacement
// is reported). CR LF, LF and CR all end a line, a last line without a line end is still a
// line, tabs go to the next 8-column stop, a form feed is dropped (a line of only a form feed
// is an empty line), a backspace takes back the character before it (overstruck text), and
// lines wider than 80 columns are wrapped at a word boundary or refused. The text is read in
// one pass that keeps only the lines it stores, and stops at the first line beyond the limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace authoring {

constexpr int kScreenColumns = 80;
// How many replacements a result lists (it counts them all).
constexpr size_t kListedReplacements = 50;

struct TextOptions {
  bool cp437 = false;    // the input holds code page 437 bytes rather than UTF-8
  bool wrap = true;      // wrap wide lines; off: refuse them
  std::string encoding;  // an iconv name; empty: UTF-8
  // Without an encoding, a byte that is not UTF-8 is refused; else it is read as windows-1252
  // (the stray Latin-1 byte of a mostly UTF-8 text) and counted in TextResult::not_utf8.
  bool refuse_not_utf8 = false;
  // Stored lines kept; reading stops at the first line beyond them (TextResult::cut).
  size_t max_lines = std::numeric_limits<size_t>::max();
};

// One line of the section as code page 437 bytes, with the input line it came from and, for
// each character, its input column (a tab's blanks all carry the tab's column): first_column,
// and for each character how far behind it its column lies (kept small: a line of 80
// characters comes from a short stretch of its input line). A line whose columns simply count
// up keeps no offsets.
struct SourceLine {
  std::string text;
  int line = 0;
  std::vector<uint16_t> offsets;
  int first_column = 1;

  int ColumnOf(size_t i) const {
    if (i < offsets.size()) return first_column + offsets[i];
    if (!offsets.empty())
      return first_column + offsets.back() + 1 + static_cast<int>(i - offsets.size());
    return first_column + static_cast<int>(i);
  }
};

// A character that code page 437 has not, and what it became (code page 437 bytes).
struct Replacement {
  int line = 0;
  int column = 0;
  uint32_t code_point = 0;
  std::string form;
};

struct TextResult {
  std::vector<SourceLine> lines;
  size_t replaced = 0;                         // characters replaced, all of them
  std::vector<Replacement> replacements;       // the first kListedReplacements
  size_t not_utf8 = 0;                         // bytes read as windows-1252
  int not_utf8_line = 0, not_utf8_column = 0;  // the first of them
  bool cut = false;                            // a line beyond max_lines followed
  int cut_line = 0, cut_column = 0;            // where that line begins in the input
};

// name is used in error messages only. Throws Error naming name, line and column for input
// that is not in its encoding (UTF-8 only with refuse_not_utf8), the byte 234 in code page 437
// input, or a wide line when wrapping is off.
TextResult ReadSectionText(const std::string& bytes, const std::string& name,
                           const TextOptions& options);

// The same, for a text that arrives piece by piece (a file being read): Feed returns false once
// the rest need not be read (the limit is passed); Finish gives the result.
class TextReader {
 public:
  TextReader(const std::string& name, const TextOptions& options);
  ~TextReader();
  bool Feed(const char* data, size_t size);
  TextResult Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The text as UTF-8, decoded by the options' encoding as ReadSectionText decodes it (for a
// text another reader takes, such as Markdown's): bytes not UTF-8 are refused or read as
// windows-1252 and counted in *notes; code page 437 bytes become their glyphs, line ends and
// tabs kept.
std::string DecodeToUtf8(const std::string& bytes, const std::string& name,
                         const TextOptions& options, TextResult* notes);

// The lines alone, for a text read without a limit.
std::vector<SourceLine> ReadText(const std::string& bytes, const std::string& name,
                                 const TextOptions& options);

}  // namespace authoring
