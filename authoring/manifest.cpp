// authoring/manifest.cpp - reading the manifest with inih.
//
// inih hands over one key at a time and knows nothing of the keys' meaning; the line numbers
// for messages come from counting the lines as inih reads them.
#include "authoring/manifest.hpp"

#include <ini.h>

#include <cstring>

#include "authoring/error.hpp"
#include "authoring/split.hpp"
#include "authoring/strings.hpp"
#include "format/format.hpp"

namespace authoring {

namespace {

struct ParseState {
  const std::string* text = nullptr;
  size_t pos = 0;
  int line = 0;
  Manifest* manifest = nullptr;
  int error_line = 0;
  int error_column = 0;
  std::string error;
};

bool Fail(ParseState* state, const std::string& message) {
  if (state->error.empty()) {
    state->error_line = state->line;
    state->error = message;
  }
  return false;
}

// A line as read still has its line end (CR LF or LF); a section's name is trimmed the same
// way, so that the line and inih name the same section.
constexpr const char* kLineBlanks = " \t\r\n";

// Sections are noted as their lines are read, since inih calls the handler only for keys and
// a [file] line without keys still names a section.
void NoteSectionLine(ParseState* state, const std::string& raw) {
  std::string line = raw;
  if (state->line == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line = line.substr(3);
  line = Trim(line, kLineBlanks);
  if (line.empty() || line[0] != '[') return;
  size_t close = line.find(']');
  if (close == std::string::npos) {
    Fail(state, "'" + line + "' has no closing ']'");
    return;
  }
  std::string name = Trim(line.substr(1, close - 1), kLineBlanks);
  if (name == "document") return;
  Manifest* m = state->manifest;
  for (const ManifestSection& s : m->sections)
    if (s.file == name) {
      Fail(state, "the file [" + name + "] is named twice");
      return;
    }
  ManifestSection s;
  s.file = name;
  s.line = state->line;
  m->sections.push_back(s);
}

// inih reads a comment like any other line, into the same buffer: a long one would come in
// pieces, the rest taken for a line of its own.
bool IsComment(const std::string& line, bool first) {
  size_t at = first && line.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  at = line.find_first_not_of(" \t", at);
  return at != std::string::npos && (line[at] == ';' || line[at] == '#');
}

// inih's line reader: one whole line of the text per call, so that inih's line numbers are the
// file's. What inih would take wrongly is refused here, at its own line: a line longer than
// its buffer (which inih would cut), a NUL byte (which would end a value early).
char* ReadLine(char* buffer, int size, void* stream) {
  auto* state = static_cast<ParseState*>(stream);
  const std::string& text = *state->text;
  if (state->pos >= text.size() || size < 2) return nullptr;
  size_t end = text.find('\n', state->pos);
  end = end == std::string::npos ? text.size() : end + 1;
  std::string line = text.substr(state->pos, end - state->pos);
  state->pos = end;
  ++state->line;
  const size_t nul = line.find('\0');
  const std::string bare = line.substr(0, line.find_last_not_of("\r\n") + 1);
  const size_t limit = static_cast<size_t>(size) - 2;  // the line end and inih's closing 0
  if (IsComment(line, state->line == 1)) {
    line = "\n";
  } else if (nul != std::string::npos) {
    if (state->error.empty()) state->error_column = static_cast<int>(nul) + 1;
    Fail(state, "a NUL byte; a manifest is a text file");
    line = "\n";
  } else if (bare.size() > limit) {
    Fail(state, "the line has " + std::to_string(bare.size()) +
                    " characters; a manifest line holds at most " + std::to_string(limit));
    line = "\n";
  } else {
    NoteSectionLine(state, line);
  }
  std::memcpy(buffer, line.data(), line.size());
  buffer[line.size()] = 0;
  return buffer;
}

bool SetSectionKey(ParseState* state, ManifestSection* s, const std::string& key,
                   const std::string& value) {
  if (value.empty() && key != "title") return Fail(state, key + " has no value");
  if (key == "title") {
    s->title = value;
    s->title_line = state->line;
  } else if (key == "text-colors" || key == "text-colours" || key == "status-colors" ||
             key == "status-colours") {
    std::optional<Colors> colors = ParseColors(value);
    if (!colors)
      return Fail(state,
                  "'" + value + "' is not a colour pair (FG on BG, colours 0 to 15 or names)");
    (key[0] == 't' ? s->text_colors : s->status_colors) = colors;
  } else if (key == "print") {
    std::optional<bool> on = ParseSwitch(value);
    if (!on) return Fail(state, "print is 'on' or 'off', not '" + value + "'");
    s->print_enabled = on;
  } else if (key == "split" || key == "markdown" || key == "split-headings") {
    std::optional<bool> on = ParseSwitch(value);
    if (!on) return Fail(state, key + " is 'on' or 'off', not '" + value + "'");
    (key == "split" ? s->split : key == "markdown" ? s->markdown : s->split_headings) = on;
  } else if (key == "split-at") {
    // Refused here, at its line, rather than when the text it applies to is read.
    const std::string error = SplitAtError(value);
    if (!error.empty()) return Fail(state, "split-at: " + error);
    s->split_at = value;
  } else if (key == "split-lines") {
    int n = 0;
    size_t used = 0;
    try {
      n = std::stoi(value, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != value.size() || n < 1 || n > format::kMaxLines)
      return Fail(state, "split-lines is a number 1 to " + std::to_string(format::kMaxLines) +
                             ", not '" + value + "'");
    s->split_lines = n;
  } else if (key == "encoding") {
    s->encoding = value;
  } else {
    return Fail(state, "unknown key '" + key + "'");
  }
  return true;
}

int Handle(void* user, const char* section, const char* name, const char* value) {
  auto* state = static_cast<ParseState*>(user);
  Manifest* m = state->manifest;
  // inih keeps the blanks inside the brackets: "[ document ]" is the document's section.
  std::string sec = Trim(section, kLineBlanks);
  std::string key = name != nullptr ? name : "";
  std::string val = value != nullptr ? value : "";
  if (sec.empty()) return Fail(state, "a key before the first [section]");
  if (!state->error.empty()) return 0;
  if (sec != "document" && m->sections.empty()) return Fail(state, "a key outside any section");
  if (sec != "document") return SetSectionKey(state, &m->sections.back(), key, val) ? 1 : 0;
  if (val.empty() && key != "title") return Fail(state, key + " has no value");
  if (key == "title") {
    m->document_title = val;
    m->document_title_line = state->line;
  } else if (key == "title-colors" || key == "title-colours" || key == "backdrop-colors" ||
             key == "backdrop-colours") {
    std::optional<Colors> colors = ParseColors(val);
    if (!colors)
      return Fail(state, "'" + val + "' is not a colour pair (FG on BG, colours 0 to 15 or names)");
    (key[0] == 't' ? m->title_colors : m->backdrop_colors) = colors;
  } else if (key == "backdrop-char") {
    std::optional<uint8_t> c = ParseCharacter(val);
    if (!c)
      return Fail(state, "backdrop-char is a number 0 to 255 or one character, not '" + val + "'");
    m->backdrop_char = c;
  } else {
    return SetSectionKey(state, &m->defaults, key, val) ? 1 : 0;
  }
  return 1;
}

}  // namespace

Manifest ParseManifest(const std::string& text, const std::string& path) {
  Manifest manifest;
  manifest.path = path;
  ParseState state;
  state.text = &text;
  state.manifest = &manifest;
  int result = ini_parse_stream(ReadLine, &state, Handle, &state);
  if (!state.error.empty()) throw Error(path, state.error_line, state.error_column, state.error);
  if (result < 0) throw Error(path, 0, 0, "cannot be read");
  if (result > 0)
    throw Error(path, result, 0, "not a line of an INI file ([section] or key = value)");
  return manifest;
}

}  // namespace authoring
