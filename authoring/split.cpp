// authoring/split.cpp - finding a text's headings and cutting it into sections.
//
// Headings are looked for only where a text is too long for one section (or the author asked
// for a split): a short text keeps its one section. Every kind of heading is ranked (a
// Markdown "##" below a "#"), and the text is cut at the highest rank that occurs twice; a
// part still too long is cut at a blank line near its end. When that gives more sections than
// a document holds, neighbouring small parts share a section.
#include "authoring/split.hpp"

#include <algorithm>
#include <regex>

#include "authoring/container.hpp"
#include "authoring/cp437_text.hpp"
#include "authoring/error.hpp"
#include "authoring/strings.hpp"

namespace authoring {

namespace {

struct Heading {
  size_t line = 0;
  int level = 0;  // 1 the highest
  std::string title;
};

bool Blank(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

bool AllOf(const std::string& text, char c) {
  std::string t = Trim(text);
  return t.size() >= 3 && t.find_first_not_of(c) == std::string::npos;
}

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

// A manual page's section name: unindented capitals ("DESCRIPTION", "SEE ALSO").
bool IsManSection(const std::string& text) {
  if (text.empty() || !IsUpper(text[0]) || text.size() > 40) return false;
  for (char c : text)
    if (!(IsUpper(c) || c == ' ' || c == '-' || c == '/' || c == '&' || c == ',' ||
          (c >= '0' && c <= '9')))
      return false;
  return true;
}

// A changelog's or NEWS file's entry for a version.
bool IsVersionEntry(const std::string& text) {
  static const std::regex debian(R"(^[a-z0-9][a-z0-9+.~-]* \([^ )]+\) [^;]*; *urgency=.*)");
  static const std::regex news(
      R"(^(\* +)?(([Nn]oteworthy|[Mm]ajor|[Uu]ser-visible) changes|[Cc]hanges in|[Vv]ersion|[Rr]elease|v?[0-9]+\.[0-9]+)\b.*)");
  if (text.empty() || text[0] == ' ') return false;
  return std::regex_match(text, debian) || std::regex_match(text, news);
}

// A GNU ChangeLog's entry: "2021-02-13  Name  <address>".
bool IsDatedEntry(const std::string& text) {
  static const std::regex dated(R"(^[0-9]{4}-[0-9]{2}-[0-9]{2}  +[^ ].*)");
  return std::regex_match(text, dated);
}

// The short form of a version entry's line: a Debian entry's package and version, a GNU
// ChangeLog entry's date and name, a NEWS entry without its author or the words before its
// release number.
std::string EntryTitle(const std::string& text) {
  if (text.find("urgency=") != std::string::npos) {
    size_t close = text.find(')');
    return close == std::string::npos ? text : text.substr(0, close + 1);
  }
  if (IsDatedEntry(text)) {
    std::string name = std::regex_replace(text.substr(0, text.find('<')), std::regex("  +"), " ");
    return Trim(name);
  }
  std::string title = Trim(text, " *");
  title = std::regex_replace(
      title, std::regex("^([Nn]oteworthy|[Mm]ajor|[Uu]ser-visible) changes in (release|version) "),
      "Release ");
  size_t dash = title.find(" - ");
  return dash == std::string::npos ? title : title.substr(0, dash);
}

std::vector<Heading> FindHeadings(const std::vector<SourceLine>& lines) {
  std::vector<Heading> found;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& t = lines[i].text;
    bool after_blank = i == 0 || Blank(lines[i - 1].text);
    if (!after_blank || Blank(t)) continue;
    size_t hashes = t.find_first_not_of('#');
    if (hashes >= 1 && hashes <= 6 && hashes < t.size() && t[hashes] == ' ') {
      found.push_back({i, static_cast<int>(hashes), Trim(t.substr(hashes), " #")});
    } else if (i + 1 < lines.size() && t[0] != ' ' && AllOf(lines[i + 1].text, '=')) {
      found.push_back({i, 1, Trim(t)});
    } else if (i + 1 < lines.size() && t[0] != ' ' && AllOf(lines[i + 1].text, '-')) {
      found.push_back({i, 2, Trim(t)});
    } else if (IsVersionEntry(t)) {
      found.push_back({i, 1, EntryTitle(t)});
    } else if (IsDatedEntry(t)) {
      found.push_back({i, 2, EntryTitle(t)});
    } else if (IsManSection(t)) {
      found.push_back({i, 1, Trim(t)});
    }
  }
  return found;
}

std::vector<Heading> MatchingLines(const std::vector<SourceLine>& lines, const std::string& rule,
                                   const std::string& name) {
  std::regex pattern;
  try {
    pattern = std::regex(rule);
  } catch (const std::regex_error& e) {
    throw Error(name, 0, 0, "--split-at: '" + rule + "' is not a regular expression: " + e.what());
  }
  std::vector<Heading> found;
  for (size_t i = 0; i < lines.size(); ++i)
    if (std::regex_search(Cp437ToUtf8(lines[i].text), pattern))
      found.push_back({i, 1, Trim(lines[i].text)});
  return found;
}

// The stored lines where the marked headings begin, titled by those lines.
std::vector<Heading> MarkedLines(const std::vector<SourceLine>& lines,
                                 const std::vector<MarkedHeading>& marked) {
  std::vector<Heading> found;
  size_t i = 0;
  for (const MarkedHeading& m : marked) {
    while (i < lines.size() && lines[i].line < m.line)
      ++i;
    if (i < lines.size() && lines[i].line == m.line)
      found.push_back({i, m.level, Trim(lines[i].text)});
  }
  return found;
}

// The headings of the highest rank that occurs at least twice (or the one there is).
std::vector<Heading> TopHeadings(const std::vector<Heading>& all) {
  for (int level = 1; level <= 6; ++level) {
    std::vector<Heading> top;
    for (const Heading& h : all)
      if (h.level <= level) top.push_back(h);
    if (top.size() >= 2) return top;
  }
  return all;
}

// Cuts [begin, end) into pieces that fit, each ending at a blank line near its limit where
// there is one; the first keeps title, the others are "title (2)", "title (3)".
void CutLong(const std::vector<SourceLine>& lines, const TextPart& whole, const SplitRule& rule,
             const PartFits& fits, std::vector<TextPart>* out) {
  size_t begin = whole.begin;
  int serial = 1;
  while (begin < whole.end) {
    size_t n = std::min(static_cast<size_t>(rule.split_lines), whole.end - begin);
    while (n > 1 && !fits(begin, begin + n))
      n = n * 9 / 10;
    size_t end = begin + n;
    if (end < whole.end) {
      for (size_t j = end; j > begin + n * 3 / 4; --j)
        if (Blank(lines[j - 1].text)) {
          end = j;
          break;
        }
    }
    std::string title = whole.title;
    if (serial > 1)
      title = CutTitle(whole.title, format::kSectionTitleCapacity) + " (" + std::to_string(serial) +
              ")";
    out->push_back({title, begin, end});
    begin = end;
    ++serial;
  }
}

// Neighbouring parts joined while they fit, until the document can hold them all.
std::vector<TextPart> Join(const std::vector<TextPart>& parts, const PartFits& fits,
                           int split_lines) {
  std::vector<TextPart> joined;
  for (const TextPart& p : parts) {
    if (!joined.empty() && p.end - joined.back().begin <= static_cast<size_t>(split_lines) &&
        fits(joined.back().begin, p.end)) {
      joined.back().end = p.end;
    } else {
      joined.push_back(p);
    }
  }
  return joined;
}

}  // namespace

std::string CutTitle(const std::string& title, size_t capacity) {
  // Room for " (NNN)".
  const size_t room = capacity - 6;
  return title.size() <= room ? title : Trim(title.substr(0, room));
}

std::vector<TextPart> SplitText(const std::vector<SourceLine>& lines, const std::string& title,
                                const SplitRule& rule, const PartFits& fits,
                                const std::string& name) {
  const TextPart whole{title, 0, lines.size()};
  if (!rule.split) return {whole};
  bool too_long = lines.size() > static_cast<size_t>(rule.split_lines) || !fits(0, lines.size());
  if (rule.split_at.empty() && rule.marked.empty() && !too_long) return {whole};

  std::vector<Heading> headings;
  if (!rule.split_at.empty()) {
    headings = MatchingLines(lines, rule.split_at, name);
  } else if (!rule.marked.empty()) {
    headings = TopHeadings(MarkedLines(lines, rule.marked));
  } else {
    headings = TopHeadings(FindHeadings(lines));
  }
  std::vector<TextPart> parts;
  size_t first = headings.empty() ? lines.size() : headings[0].line;
  size_t front_text = 0;
  for (size_t i = 0; i < first; ++i)
    front_text += Blank(lines[i].text) ? 0 : 1;
  // A page heading or a line or two before the first heading go with it.
  if (first > 0 && (front_text > 3 || headings.empty())) parts.push_back({title, 0, first});
  for (size_t h = 0; h < headings.size(); ++h) {
    size_t begin = h == 0 && parts.empty() ? 0 : headings[h].line;
    size_t end = h + 1 < headings.size() ? headings[h + 1].line : lines.size();
    std::string heading = CutTitle(headings[h].title, format::kSectionTitleCapacity);
    parts.push_back({heading.empty() ? title : heading, begin, end});
  }
  std::vector<TextPart> fitted;
  for (const TextPart& p : parts)
    CutLong(lines, p, rule, fits, &fitted);
  if (fitted.size() > static_cast<size_t>(format::kMaxSections))
    fitted = Join(fitted, fits, rule.split_lines);
  if (fitted.empty()) return {whole};
  return fitted;
}

}  // namespace authoring
