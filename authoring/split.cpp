// authoring/split.cpp - finding a text's headings and cutting it into sections.
//
// A text that fits one section keeps it unless the author asks for a split. One too long for a
// section is cut where its headings are, but not at every heading: the entries between them
// are packed, in order, into sections of up to the limit, each titled by its first heading, so
// a changelog of 3,000 lines makes four sections rather than 244. An entry too long for a
// section is cut at its own lower headings, and one without any at a blank line near the limit.
// Whether lines fit is worked out from their byte counts, never by encoding them.
//
// Patterns are RE2's: they match in time linear in the line, whatever the pattern, and a
// manifest (with its split-at) may come from someone else.
#include "authoring/split.hpp"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>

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

// A heading as a title: cut to the most a title holds.
std::string FullTitle(const std::string& title) {
  return title.size() <= static_cast<size_t>(format::kSectionTitleCapacity)
             ? title
             : Trim(title.substr(0, format::kSectionTitleCapacity));
}

bool AllOf(const std::string& text, char c) {
  std::string t = Trim(text);
  return t.size() >= 3 && t.find_first_not_of(c) == std::string::npos;
}

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A manual page's section name: unindented capitals ("DESCRIPTION", "SEE ALSO").
bool IsManSection(const std::string& text) {
  if (text.empty() || !IsUpper(text[0]) || text.size() > 40) return false;
  for (char c : text)
    if (!(IsUpper(c) || c == ' ' || c == '-' || c == '/' || c == '&' || c == ',' || IsDigit(c)))
      return false;
  return true;
}

// A manual page's subsection name, indented by three ("   Brace Expansion") over a paragraph
// indented further.
bool IsManSubsection(const std::string& text, const std::string& next) {
  if (text.size() < 4 || text.size() > 50 || text.compare(0, 3, "   ") != 0) return false;
  const char c = text[3];
  if (!(IsUpper(c) || (c >= 'a' && c <= 'z'))) return false;
  return next.size() > 7 && next.compare(0, 7, "       ") == 0 && next.find_first_not_of(' ') < 16;
}

// The built-in patterns, compiled once. The texts are code page 437 bytes: matched as Latin-1,
// which leaves every ASCII character as it is.
const RE2& Pattern(const char* text) {
  static std::map<const char*, std::unique_ptr<RE2>> compiled;
  std::unique_ptr<RE2>& re = compiled[text];
  if (!re) {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    re = std::make_unique<RE2>(text, options);
  }
  return *re;
}

constexpr const char* kDebianEntry = R"([a-z0-9][a-z0-9+.~-]* \([^ )]+\) [^;]*; *urgency=.*)";
constexpr const char* kNewsEntry =
    R"((\* +)?(([Nn]oteworthy|[Mm]ajor|[Uu]ser-visible) changes|[Cc]hanges in|[Vv]ersion|)"
    R"([Rr]elease|v?[0-9]+\.[0-9]+)\b.*)";
constexpr const char* kDatedEntry = R"([0-9]{4}-[0-9]{2}-[0-9]{2}  +[^ ].*)";
constexpr const char* kNewsWords =
    "^([Nn]oteworthy|[Mm]ajor|[Uu]ser-visible) changes in (release|version) ";

// A changelog's or NEWS file's entry for a version.
bool IsVersionEntry(const std::string& text) {
  if (text.empty() || text[0] == ' ') return false;
  // Every entry begins with a letter, a digit or "*": most lines are left at once.
  if (!(IsDigit(text[0]) || (text[0] >= 'a' && text[0] <= 'z') || IsUpper(text[0]) ||
        text[0] == '*'))
    return false;
  return RE2::FullMatch(text, Pattern(kDebianEntry)) || RE2::FullMatch(text, Pattern(kNewsEntry));
}

// A GNU ChangeLog's entry: "2021-02-13  Name  <address>".
bool IsDatedEntry(const std::string& text) {
  return text.size() > 12 && IsDigit(text[0]) && RE2::FullMatch(text, Pattern(kDatedEntry));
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
    std::string name = text.substr(0, text.find('<'));
    std::string one_blank;
    for (char c : name)
      if (c != ' ' || one_blank.empty() || one_blank.back() != ' ') one_blank.push_back(c);
    return Trim(one_blank);
  }
  std::string title = Trim(text, " *");
  RE2::Replace(&title, Pattern(kNewsWords), "Release ");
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
    } else if (i + 1 < lines.size() && IsManSubsection(t, lines[i + 1].text)) {
      found.push_back({i, 2, Trim(t)});
    }
  }
  return found;
}

std::unique_ptr<RE2> Compile(const std::string& pattern) {
  RE2::Options options;
  options.set_log_errors(false);
  return std::make_unique<RE2>(pattern, options);
}

std::vector<Heading> MatchingLines(const std::vector<SourceLine>& lines, const std::string& rule,
                                   const std::string& name) {
  std::string error = SplitAtError(rule);
  if (!error.empty()) throw Error(name, 0, 0, "--split-at: " + error);
  std::unique_ptr<RE2> pattern = Compile(rule);
  std::vector<Heading> found;
  for (size_t i = 0; i < lines.size(); ++i)
    if (RE2::PartialMatch(Cp437ToUtf8(lines[i].text), *pattern))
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

// The compressed block of a run of lines, from its byte counts: the 15 most frequent bytes take
// a nibble each, every other byte three (the escape and its two nibbles); an odd count of
// nibbles is padded to a whole byte. This is the encoder's own count, so a run that fits here
// encodes.
class BlockSize {
 public:
  void Add(const SourceLine& line) {
    for (char c : line.text)
      ++counts_[static_cast<uint8_t>(c)];
    ++counts_[format::kEndOfLine];
    total_ += line.text.size() + 1;
    ++lines_;
  }
  size_t Lines() const { return lines_; }
  size_t Bytes() const {
    std::array<size_t, 256> largest = counts_;
    std::nth_element(largest.begin(), largest.begin() + format::kSymbolCount - 1, largest.end(),
                     std::greater<size_t>());
    size_t coded = 0;
    for (int i = 0; i < format::kSymbolCount; ++i)
      coded += largest[static_cast<size_t>(i)];
    return (coded + 3 * (total_ - coded) + 1) / 2;
  }

 private:
  std::array<size_t, 256> counts_{};
  size_t total_ = 0;
  size_t lines_ = 0;
};

class Splitter {
 public:
  Splitter(const std::vector<SourceLine>& lines, const SplitRule& rule)
      : lines_(lines), limit_(static_cast<size_t>(std::min(rule.split_lines, format::kMaxLines))) {}

  bool Fits(size_t begin, size_t end) const {
    return end - begin <= limit_ && PartFits(lines_, begin, end);
  }

  // The parts that begin at each heading, with what comes before the first one: its own part
  // when it holds more than a page heading or a line or two, else the first heading's.
  std::vector<TextPart> AtHeadings(const std::vector<Heading>& headings,
                                   const std::string& title) const {
    std::vector<TextPart> parts;
    size_t first = headings.empty() ? lines_.size() : headings[0].line;
    size_t front_text = 0;
    for (size_t i = 0; i < first; ++i)
      front_text += Blank(lines_[i].text) ? 0 : 1;
    if (first > 0 && (front_text > 3 || headings.empty())) parts.push_back({title, 0, first});
    for (size_t h = 0; h < headings.size(); ++h) {
      size_t begin = h == 0 && parts.empty() ? 0 : headings[h].line;
      size_t end = h + 1 < headings.size() ? headings[h + 1].line : lines_.size();
      std::string heading = FullTitle(headings[h].title);
      parts.push_back({heading.empty() ? title : heading, begin, end});
    }
    return parts;
  }

  // Cuts a part into pieces that fit, each ending at a blank line near its limit where there is
  // one; the first keeps the title, the others are "title (2)", "title (3)".
  void CutLong(const TextPart& whole, std::vector<TextPart>* out) const {
    size_t begin = whole.begin;
    int serial = 1;
    while (begin < whole.end) {
      BlockSize size;
      size_t end = begin;
      while (end < whole.end && size.Lines() < limit_) {
        size.Add(lines_[end]);
        if (size.Bytes() > format::kSectionBlockSize) break;
        ++end;
      }
      if (end == begin) end = begin + 1;  // one line always fits: the reader refuses longer
      const size_t n = end - begin;
      if (end < whole.end) {
        for (size_t j = end; j > begin + n * 3 / 4; --j)
          if (Blank(lines_[j - 1].text)) {
            end = j;
            break;
          }
      }
      std::string title = whole.title;
      if (serial > 1)
        title = CutTitle(whole.title, format::kSectionTitleCapacity) + " (" +
                std::to_string(serial) + ")";
      out->push_back({title, begin, end});
      begin = end;
      ++serial;
    }
  }

  // A part cut at its highest headings after its first line, each piece again where it is too
  // long, until every piece fits; a piece with no heading to cut at is cut by size.
  void Divide(const TextPart& part, const std::vector<Heading>& headings, size_t from, size_t to,
              std::vector<TextPart>* out) const {
    if (Fits(part.begin, part.end)) {
      out->push_back(part);
      return;
    }
    int level = 7;
    for (size_t h = from; h < to; ++h)
      if (headings[h].line > part.begin) level = std::min(level, headings[h].level);
    if (level == 7) {
      CutLong(part, out);
      return;
    }
    TextPart piece{part.title, part.begin, part.end};
    size_t piece_from = from;
    for (size_t h = from; h <= to; ++h) {
      if (h < to && (headings[h].line <= part.begin || headings[h].level != level)) continue;
      piece.end = h < to ? headings[h].line : part.end;
      if (piece.end > piece.begin) Divide(piece, headings, piece_from, h, out);
      if (h == to) break;
      std::string title = FullTitle(headings[h].title);
      piece = {title.empty() ? part.title : title, headings[h].line, part.end};
      piece_from = h;
    }
  }

  // Neighbouring parts that share a title (one author's entries of one day) made one where
  // they fit together, so that no section begins with the title the one before it has.
  std::vector<TextPart> JoinSameTitles(const std::vector<TextPart>& parts) const {
    std::vector<TextPart> joined;
    BlockSize size;  // of the last joined part, grown as parts join it
    for (const TextPart& p : parts) {
      if (!joined.empty() && joined.back().title == p.title) {
        BlockSize grown = size;
        if (Grow(&grown, p)) {
          joined.back().end = p.end;
          size = grown;
          continue;
        }
      }
      joined.push_back(p);
      size = BlockSize();
      Grow(&size, p);
    }
    return joined;
  }

  // Adds the part's lines to size; whether the whole still fits a section.
  bool Grow(BlockSize* size, const TextPart& p) const {
    for (size_t i = p.begin; i < p.end; ++i)
      size->Add(lines_[i]);
    return size->Lines() <= limit_ && size->Bytes() <= format::kSectionBlockSize;
  }

  // Neighbouring parts packed, in order, into sections that fit; each keeps its first title.
  std::vector<TextPart> Pack(const std::vector<TextPart>& parts) const {
    std::vector<TextPart> packed;
    BlockSize size;
    for (const TextPart& p : parts) {
      BlockSize grown = size;
      if (!packed.empty() && Grow(&grown, p)) {
        packed.back().end = p.end;
        size = grown;
        continue;
      }
      packed.push_back(p);
      size = BlockSize();
      Grow(&size, p);
    }
    return packed;
  }

 private:
  const std::vector<SourceLine>& lines_;
  size_t limit_;
};

// A title that an earlier section already has is told apart by its number: "title (2)".
void NumberRepeatedTitles(std::vector<TextPart>* parts) {
  std::map<std::string, int> seen;
  for (TextPart& p : *parts) {
    int& count = seen[p.title];
    if (++count == 1) continue;
    std::string numbered;
    do {
      numbered =
          CutTitle(p.title, format::kSectionTitleCapacity) + " (" + std::to_string(count) + ")";
    } while (seen.count(numbered) != 0 && ++count);
    p.title = numbered;
    seen[numbered] = 1;
  }
}

}  // namespace

std::string SplitAtError(const std::string& pattern) {
  std::unique_ptr<RE2> re = Compile(pattern);
  if (re->ok()) return "";
  return "'" + pattern + "' is not a regular expression: " + re->error();
}

bool PartFits(const std::vector<SourceLine>& lines, size_t begin, size_t end) {
  if (end - begin > static_cast<size_t>(format::kMaxLines)) return false;
  BlockSize size;
  for (size_t i = begin; i < end; ++i)
    size.Add(lines[i]);
  return size.Bytes() <= format::kSectionBlockSize;
}

std::string CutTitle(const std::string& title, size_t capacity) {
  // Room for " (NNN)".
  const size_t room = capacity - 6;
  return title.size() <= room ? title : Trim(title.substr(0, room));
}

SplitResult SplitText(const std::vector<SourceLine>& lines, const std::string& title,
                      const SplitRule& rule, const std::string& name) {
  SplitResult result;
  result.parts = {{title, 0, lines.size()}};
  if (!rule.split) return result;
  const Splitter splitter(lines, rule);
  result.fits_one = splitter.Fits(0, lines.size());
  if (rule.split_at.empty() && !rule.split_headings && result.fits_one) return result;

  std::vector<Heading> headings;
  if (!rule.split_at.empty()) headings = MatchingLines(lines, rule.split_at, name);
  const bool matched = !headings.empty();
  // A split_at that matches nothing leaves the text to its own headings.
  if (!matched)
    headings = rule.marked.empty() ? FindHeadings(lines) : MarkedLines(lines, rule.marked);
  std::vector<TextPart> parts;
  if (matched || (!headings.empty() && rule.split_headings)) {
    // The author's own cut: a section from each match or heading, cut again only where one
    // is too long, and packed only where there are more than a document holds.
    if (!matched) headings = TopHeadings(headings);
    result.matches = headings.size();
    const std::vector<TextPart> given = splitter.AtHeadings(headings, title);
    for (const TextPart& p : given)
      splitter.CutLong(p, &parts);
    result.cut_again = parts.size() > given.size();
    result.how = matched ? SplitHow::kSplitAt : SplitHow::kHeadings;
    if (parts.size() > static_cast<size_t>(format::kMaxSections)) {
      parts = splitter.Pack(parts);
      result.how = matched ? SplitHow::kSplitAtPacked : SplitHow::kHeadingsPacked;
    }
  } else if (result.fits_one) {
    return result;  // a split_at that matches nothing in a text that fits
  } else {
    std::vector<TextPart> pieces;
    if (!headings.empty()) {
      splitter.Divide({title, 0, lines.size()}, headings, 0, headings.size(), &pieces);
      // No more than a page heading or a line or two in front: the first heading names the
      // section that begins with them.
      size_t front_text = 0;
      for (size_t i = 0; i < headings[0].line; ++i)
        front_text += Blank(lines[i].text) ? 0 : 1;
      std::string first = FullTitle(headings[0].title);
      if (front_text <= 3 && !first.empty() && pieces[0].title == title) pieces[0].title = first;
    } else {
      splitter.CutLong({title, 0, lines.size()}, &pieces);
    }
    parts = splitter.Pack(splitter.JoinSameTitles(pieces));
    result.how = headings.empty() ? SplitHow::kSize : SplitHow::kHeadingsPacked;
    result.matches = headings.size();
    // Packing at headings can leave more sections than cutting by size alone would.
    if (parts.size() > static_cast<size_t>(format::kMaxSections)) {
      parts.clear();
      splitter.CutLong({title, 0, lines.size()}, &parts);
      result.how = SplitHow::kSize;
    }
  }
  NumberRepeatedTitles(&parts);
  if (!parts.empty()) result.parts = parts;
  if (result.parts.size() == 1) result.how = SplitHow::kWhole;
  return result;
}

}  // namespace authoring
