// authoring/cli.cpp - the selfdoc command line.
//
// Arguments are parsed with CLI11; every refusal is printed as "selfdoc: FILE:LINE: message"
// (or without the place when there is none) and gives a non-zero exit code.
#include "authoring/cli.hpp"

#include <sys/stat.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "authoring/binary_check.hpp"
#include "authoring/charset.hpp"
#include "authoring/colors.hpp"
#include "authoring/container.hpp"
#include "authoring/cp437_text.hpp"
#include "authoring/document_json.hpp"
#include "authoring/dos_target.hpp"
#include "authoring/encoder.hpp"
#include "authoring/error.hpp"
#include "authoring/escape.hpp"
#include "authoring/extract_all.hpp"
#include "authoring/files.hpp"
#include "authoring/manifest.hpp"
#include "authoring/markdown.hpp"
#include "authoring/output_file.hpp"
#include "authoring/pc_target.hpp"
#include "authoring/preview.hpp"
#include "authoring/split.hpp"
#include "authoring/stub_hashes.hpp"
#include "authoring/stubs.hpp"
#include "authoring/text_input.hpp"
#include "authoring/titles.hpp"
#include "authoring/verify.hpp"
#include "format/cp437.hpp"
#include "format/format.hpp"

#ifndef SELFDOC_VERSION
// Applies where the build defines no version itself; VersionText prints it.
#define SELFDOC_VERSION "0.1.0"
#endif

namespace authoring {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCommandLine = "command line";

// Filled by the parser in RunSelfdoc and read by Build and its helpers. A setting that was not
// given has to stay recognisable, since the manifest may supply it: an empty string, an unset
// optional or a false flag means not given. For the options that not_empty checks, this holds
// because the parser refuses an empty value.
struct BuildOptions {
  std::string output;
  std::string stub;
  std::string target;
  std::string manifest;
  std::optional<std::string> title;
  // Kept as typed and parsed in DocumentSettingsOf and BaseSettingsOf, so that a bad value is
  // refused under the option's own name.
  std::string title_colors, backdrop_colors, backdrop_char, text_colors, status_colors, print;
  // Says what the inputs' bytes are, so it cannot go together with an encoding, even one from the
  // manifest; TextOptionsOf refuses the pair.
  bool cp437 = false;
  bool no_wrap = false;
  std::string encoding;
  bool strict = false;
  bool no_split = false;
  bool split_headings = false;
  bool markdown = false;
  bool no_markdown = false;
  bool binary = false;  // build an input that looks like no text all the same
  std::string split_at;
  // Unset leaves the manifest's value, or else SplitRule's own default, in force. The parser holds
  // a given value to 1 to kMaxLines.
  std::optional<int> split_lines;
  std::vector<std::string> inputs;
};

// Shared by inspect, extract and verify. A command registers just the options it has, so the other
// fields keep these defaults.
struct ReadOptions {
  std::string file;
  // Unset means that the stamp in the stub decides. A plain number could not say so, as 0 is a
  // value that can be typed.
  std::optional<uint32_t> offset;
  int section = 1;
  std::string output;
  bool raw = false;
  bool json = false;
  bool force = false;
  std::string all;  // extract --all DIR
};

// One file to build and where its settings come from. manifest points into the sections of the
// Manifest that Build holds, so that object must outlive the inputs and its sections must not be
// moved or added to meanwhile. Null means that no section of the manifest belongs to the file.
struct Input {
  std::string path;
  std::optional<std::string> title;  // from TITLE=FILE
  const ManifestSection* manifest = nullptr;
};

// option is used for the message alone: one function serves the four colour options, and the
// refusal still names the one that was typed.
Colors ColorsOption(const std::string& option, const std::string& value) {
  std::optional<Colors> colors = ParseColors(value);
  if (!colors)
    throw Error(option + ": '" + value +
                "' is not a colour pair (FG,BG or \"FG on BG\"; colours 0 to 15 or names such as "
                "light-grey)");
  return *colors;
}

// Names the first character of a title that code page 437 has not, and where it is.
std::string FirstMissingCharacter(const std::string& utf8) {
  // Called once the conversion of the whole title has failed. n counts characters while pos counts
  // bytes: in "éé中" the last character starts at byte 4 and is reported as character 3.
  size_t pos = 0;
  for (int n = 1; pos < utf8.size(); ++n) {
    // NextCodePoint moves pos on, so the start is kept: the bytes from at to pos are the character
    // as it was typed, and the byte at at is the one to show when the sequence is not UTF-8.
    const size_t at = pos;
    uint32_t cp = 0;
    const std::string where = "character " + std::to_string(n) + ", ";
    if (!NextCodePoint(utf8, &pos, &cp)) {
      char hex[8];
      // Without the cast, a byte over 0x7F would be negative where char is signed and would print
      // as more than two digits.
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<uint8_t>(utf8[at]));
      return where + "the byte " + hex + ", is not UTF-8";
    }
    if (platform::Cp437FromUnicode(cp) >= 0) continue;
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    std::string shown = name;
    // A control character is named only by its number: its own form would do something.
    if (cp >= 0xA0) shown += " (" + utf8.substr(at, pos - at) + ")";
    return where + shown + ", has no place in code page 437";
  }
  // Reached when this scan finds a place for each character although the conversion refused the
  // title. The caller still gets words that fit behind its colon.
  return "holds a character that code page 437 has not";
}

// A title in code page 437, refused when it has no place in code page 437 or is too long.
std::string Title(const std::string& utf8, int capacity, const std::string& file, int line,
                  const std::string& what) {
  std::string cp437;
  if (!Utf8ToCp437(utf8, &cp437))
    throw Error(file, line, 0, what + " '" + utf8 + "': " + FirstMissingCharacter(utf8));
  // The capacity counts code page 437 bytes, one to a character: "Café" takes 5 bytes in UTF-8 but
  // counts as 4 here.
  if (static_cast<int>(cp437.size()) > capacity)
    throw Error(file, line, 0,
                what + " '" + utf8 + "' has " + std::to_string(cp437.size()) +
                    " characters; at most " + std::to_string(capacity) + " fit");
  return cp437;
}

// Padded to eight digits, so that a stored and a computed checksum can be compared digit by digit:
// 0x1F gives 0x0000001F.
std::string Hex32(uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", v);
  return buffer;
}

std::string ColorsText(Colors c) {
  return std::to_string(c.fg) + " on " + std::to_string(c.bg) + " (" + ColorName(c.fg) + " on " +
         ColorName(c.bg) + ")";
}

// Takes the code page 437 bytes that titles are stored in. Text that is UTF-8 already must not be
// passed, as its bytes would be converted one by one.
std::string Quoted(const std::string& cp437) {
  return "\"" + Cp437ToUtf8(cp437) + "\"";
}

// Decides which files are built and in what order. Without a manifest these are the arguments;
// with a manifest alone, its sections in their order; with both, the arguments give the files and
// the order, and the manifest adds settings to them. The result can be empty, which Build refuses.
std::vector<Input> CollectInputs(const BuildOptions& o, const Manifest* manifest) {
  std::vector<Input> inputs;
  for (const std::string& arg : o.inputs) {
    Input in;
    size_t eq = arg.find('=');
    std::error_code ec;
    // TITLE=FILE, unless the whole argument names a file.
    if (eq != std::string::npos && !fs::exists(arg, ec)) {
      // The first '=' divides, so "A=B=c.txt" is the title "A" for the file "B=c.txt". "=c.txt"
      // gives an empty title, which is set all the same and which InputTitle refuses.
      in.title = arg.substr(0, eq);
      in.path = arg.substr(eq + 1);
    } else {
      in.path = arg;
    }
    inputs.push_back(in);
  }
  if (manifest == nullptr) return inputs;
  // A relative name in a manifest counts from the manifest's folder: "a.txt" in docs/book.ini is
  // docs/a.txt, wherever the tool is run.
  fs::path folder = fs::path(manifest->path).parent_path();
  if (inputs.empty()) {
    for (const ManifestSection& s : manifest->sections) {
      Input in;
      fs::path p(s.file);
      in.path = p.is_absolute() ? p.string() : (folder / p).string();
      // Points at the element of the manifest itself, not at the loop's copy, so it stays valid
      // after this function returns.
      in.manifest = &s;
      inputs.push_back(in);
    }
    return inputs;
  }
  for (const ManifestSection& s : manifest->sections) {
    fs::path p(s.file);
    fs::path resolved = p.is_absolute() ? p : folder / p;
    bool matched = false;
    for (Input& in : inputs) {
      std::error_code ec;
      // The section's name is tried from the manifest's folder and from the current one.
      // equivalent compares the files and not the spelling, so ./a.txt matches a.txt; with an
      // error code it gives false for a missing file instead of throwing. The loop goes on after a
      // match: a file given twice gets the section both times, and of two sections naming one file
      // the later holds.
      if (fs::equivalent(resolved, in.path, ec) || fs::equivalent(p, in.path, ec)) {
        in.manifest = &s;
        matched = true;
      }
    }
    // A section that matches nothing is most likely a misspelt name. Passing over it would build
    // the document without the settings written there.
    if (!matched)
      throw Error(manifest->path, s.line, 0, "[" + s.file + "] is none of the input files");
  }
  return inputs;
}

// The viewer stub as the build leaves it: stamped after linking with its own size, so that a
// document appended to it begins at the stamped DocumentOffset.
Bytes ReadStub(const std::string& stub_path) {
  Bytes stub = ReadDocumentFile(stub_path);
  // A stub for any PC holds two programs, each with its stamp: both must give the stub's size.
  std::vector<size_t> stamps;
  const uint8_t* m = format::kDocumentOffsetMarker;
  // The search resumes one byte after the start of a hit, so no later marker is stepped over. at
  // is where the four bytes of the stamp begin.
  for (auto hit = stub.begin();
       (hit = std::search(hit, stub.end(), m, m + format::kDocumentOffsetMarkerSize)) != stub.end();
       ++hit) {
    const size_t at = static_cast<size_t>(hit - stub.begin()) + format::kDocumentOffsetMarkerSize;
    // A marker with fewer than four bytes behind it holds no number and is not counted. The
    // reading loop below relies on this to stay inside the file.
    if (at + 4 <= stub.size()) stamps.push_back(at);
  }
  if (stamps.empty()) throw Error(stub_path, 0, 0, "not a viewer stub (no DocumentOffset stamp)");
  if (stamps.size() > 2)
    throw Error(stub_path, 0, 0,
                "not a plain viewer stub (the DocumentOffset stamp occurs " +
                    std::to_string(stamps.size()) + " times)");
  for (size_t stamp : stamps) {
    uint32_t stamped = 0;
    // The stamp is little-endian, so it is read from its last byte down: 00 20 01 00 gives
    // 0x00012000, or 73728.
    for (int i = 3; i >= 0; --i)
      stamped = stamped << 8 | stub[stamp + static_cast<size_t>(i)];
    // A finished document given as a stub fails here, as it is longer than the offset stamped in
    // its program part. So does a stub that was linked but not yet stamped with its size.
    if (stamped == stub.size()) continue;
    throw Error(stub_path, 0, 0,
                "its stamped DocumentOffset is " + std::to_string(stamped) + " but it has " +
                    std::to_string(stub.size()) +
                    " bytes (not stamped after linking, or it already carries a document)");
  }
  return stub;
}

// One target's line of --version: where its stub is, or where it was looked for.
std::string StubLine(const std::string& tool_path, const TargetStub& target, bool is_default) {
  std::string text = std::string(target.name) + (is_default ? " (default)" : "") + ": ";
  std::string stub_path = FindStub(tool_path, target);
  if (stub_path.empty()) {
    text += "none found";
    std::vector<fs::path> candidates = StubCandidates(tool_path, target);
    // The first candidate opens the parenthesis and the others are joined by "and". With no
    // candidates neither bracket is written.
    for (size_t n = 0; n < candidates.size(); ++n)
      text += (n == 0 ? " (looked for " : " and ") + Escaped(candidates[n].string());
    if (!candidates.empty()) text += ")";
    // The advice belongs to the default target alone, since that is the one a build without
    // --target looks for.
    return is_default ? text + "; build needs --stub PATH" : text;
  }
  // A stub that ReadStub refuses becomes part of its line. If the Error went on from here, one bad
  // stub would keep --version from showing the other targets.
  try {
    Bytes stub = ReadStub(stub_path);
    return text + Escaped(stub_path) + " (" + std::to_string(stub.size()) +
           " bytes, DocumentOffset " + std::to_string(stub.size()) + ")";
  } catch (const Error& error) {
    return text + "unusable: " + Escaped(error.first());
  }
}

// The --version text: the version, then each target with the stub that build takes for it
// without --stub, the default target first.
std::string VersionText(const std::string& tool_path) {
  std::string text = std::string("selfdoc ") + SELFDOC_VERSION;
  // The default is recognised by address, so DefaultTarget has to return the very element of
  // StubTargets; with an equal copy no line would be marked.
  for (const TargetStub& target : StubTargets())
    text += "\n" + StubLine(tool_path, target, &target == &DefaultTarget());
  return text;
}

// The manifest's section of a file over the manifest's defaults.
template <typename T>
std::optional<T> Setting(const Manifest* manifest, const ManifestSection* m,
                         std::optional<T> ManifestSection::*key) {
  // Tests whether the key is set, not what it holds: a section's markdown = false therefore wins
  // over a true in the defaults. The member pointer lets one lookup serve keys of different types.
  // No value from either place leaves the choice to the caller.
  if (m != nullptr && m->*key) return m->*key;
  if (manifest != nullptr) return manifest->defaults.*key;
  return std::nullopt;
}

// Settings: built-in defaults, then the manifest's [document], then the command line.
DocumentSettings DocumentSettingsOf(const BuildOptions& o, const Manifest* manifest) {
  DocumentSettings document;
  // An unset key leaves the field as it was, so DocumentSettings' own values remain wherever
  // neither the manifest nor the command line names one.
  if (manifest) {
    if (manifest->title_colors) document.title_colors = *manifest->title_colors;
    if (manifest->backdrop_colors) document.backdrop_colors = *manifest->backdrop_colors;
    if (manifest->backdrop_char) document.backdrop_char = *manifest->backdrop_char;
    // Checked here even when --title replaces it below: a manifest title that does not fit is
    // refused at its own line in either case.
    if (manifest->document_title)
      document.title = Title(*manifest->document_title, format::kDocumentTitleCapacity,
                             manifest->path, manifest->document_title_line, "the document title");
  }
  if (o.title)
    document.title = Title(*o.title, format::kDocumentTitleCapacity, kCommandLine, 0, "--title");
  if (!o.title_colors.empty())
    document.title_colors = ColorsOption("--title-colors", o.title_colors);
  if (!o.backdrop_colors.empty())
    document.backdrop_colors = ColorsOption("--backdrop-colors", o.backdrop_colors);
  // The backdrop is a single byte, given as its number or as the character, so 176 and the
  // character of that number mean the same.
  if (!o.backdrop_char.empty()) {
    std::optional<uint8_t> c = ParseCharacter(o.backdrop_char);
    if (!c)
      throw Error("--backdrop-char: '" + o.backdrop_char +
                  "' is not a number 0 to 255 or one character");
    document.backdrop_char = *c;
  }
  return document;
}

// The settings every section starts from: the manifest's [document], then the command line.
SectionSettings BaseSettingsOf(const BuildOptions& o, const Manifest* manifest) {
  SectionSettings base;
  // The manifest's section for a single file is not read here. SettingsFor lays it over this
  // result later, so for colours and printing a file's own section comes after the command line,
  // while SplitRuleOf and TextOptionsOf let the command line have the last word.
  if (manifest) {
    const ManifestSection& d = manifest->defaults;
    if (d.text_colors) base.text_colors = *d.text_colors;
    if (d.status_colors) base.status_colors = *d.status_colors;
    if (d.print_enabled) base.print_enabled = *d.print_enabled ? 1 : 0;
  }
  if (!o.text_colors.empty()) base.text_colors = ColorsOption("--text-colors", o.text_colors);
  if (!o.status_colors.empty())
    base.status_colors = ColorsOption("--status-colors", o.status_colors);
  if (!o.print.empty()) {
    std::optional<bool> on = ParseSwitch(o.print);
    // An unset result means the word was not understood, which is different from off; testing *on
    // here would mix the two up.
    if (!on) throw Error("--print: 'on' or 'off', not '" + o.print + "'");
    base.print_enabled = *on ? 1 : 0;
  }
  return base;
}

// The input's title: TITLE=FILE, the manifest's, or one made from the file's name.
std::string InputTitle(const Input& in, const Manifest* manifest, std::ostream& err) {
  // A title written by the author is taken as it is or refused, never shortened. An empty one is
  // refused rather than replaced by the file's name, so "=a.txt" is an error.
  if (in.title) {
    if (in.title->empty()) throw Error(in.path, 0, 0, "the section title is empty");
    return Title(*in.title, format::kSectionTitleCapacity, kCommandLine, 0, "the section title");
  }
  // in.manifest is set only by CollectInputs when there is a manifest, so manifest cannot be null
  // inside this branch.
  if (in.manifest != nullptr && in.manifest->title) {
    if (in.manifest->title->empty())
      throw Error(manifest->path, in.manifest->title_line, 0, "the section title is empty");
    return Title(*in.manifest->title, format::kSectionTitleCapacity, manifest->path,
                 in.manifest->title_line, "the section title");
  }
  // A name made from the file's is the tool's own choice, so one that is too long is cut with a
  // note and the build goes on.
  DerivedTitle derived = TitleFromFileName(in.path);
  if (derived.cut)
    WriteMessage(err, in.path + ": note: the title from the file's name is cut to " +
                          std::to_string(format::kSectionTitleCapacity) +
                          " characters: " + Quoted(derived.cp437));
  return derived.cp437;
}

// Three layers, the later over the earlier: SplitRule's defaults, the manifest's value for this
// file or for all, and the command line. The headings of a Markdown text are not known yet;
// ReadInput adds them to the rule after rendering.
SplitRule SplitRuleOf(const BuildOptions& o, const Manifest* manifest, const ManifestSection* m) {
  SplitRule rule;
  if (auto split = Setting(manifest, m, &ManifestSection::split)) rule.split = *split;
  if (auto at = Setting(manifest, m, &ManifestSection::split_at)) rule.split_at = *at;
  if (auto lines = Setting(manifest, m, &ManifestSection::split_lines)) rule.split_lines = *lines;
  if (auto headings = Setting(manifest, m, &ManifestSection::split_headings))
    rule.split_headings = *headings;
  // These two flags work in one direction: --no-split can switch splitting off, but no option
  // switches it on again where the manifest has it off. The same goes for --split-headings, which
  // can only add to the manifest's choice.
  if (o.no_split) rule.split = false;
  if (o.split_headings) rule.split_headings = true;
  if (!o.split_at.empty()) rule.split_at = o.split_at;
  if (o.split_lines) rule.split_lines = *o.split_lines;
  return rule;
}

// Fills in everything but max_lines, which ReadInput sets because it depends on how many sections
// are still free.
TextOptions TextOptionsOf(const BuildOptions& o, const Manifest* manifest,
                          const ManifestSection* m) {
  TextOptions options;
  options.cp437 = o.cp437;
  options.wrap = !o.no_wrap;
  options.refuse_not_utf8 = o.strict;
  if (auto encoding = Setting(manifest, m, &ManifestSection::encoding))
    options.encoding = *encoding;
  if (!o.encoding.empty()) options.encoding = o.encoding;
  // Tested after both layers are in, so --cp437 also clashes with an encoding that comes from the
  // manifest and was not typed.
  if (options.cp437 && !options.encoding.empty())
    throw Error("--cp437 and --encoding " + options.encoding + " name two encodings; give one");
  return options;
}

std::string Place(const std::string& name, const Replacement& r) {
  return name + ":" + std::to_string(r.line) + ":" + std::to_string(r.column);
}

// Utf8Of puts the character itself into the text, even when it is a control character. That is fit
// for messages that are escaped as they are printed, and not for writing straight to a stream.
std::string Described(const Replacement& r) {
  return CodePointText(r.code_point) + " " + UnicodeName(r.code_point) + " (" +
         Utf8Of(r.code_point) + ")";
}

// What the text's characters became: one line by default; with --strict, a refusal that
// lists every place (the first 50 and the count).
void ReportReplacements(const TextResult& text, const std::string& name, bool strict,
                        std::ostream& err) {
  // Comes before the strict refusal on purpose of order: bytes read in the wrong encoding often
  // turn up as characters without a place, so the hint about --encoding has to be printed before
  // the throw ends the function.
  if (text.not_utf8 != 0)
    WriteMessage(
        err, name + ":" + std::to_string(text.not_utf8_line) + ":" +
                 std::to_string(text.not_utf8_column) + ": note: " + std::to_string(text.not_utf8) +
                 (text.not_utf8 == 1 ? " byte" : " bytes") +
                 " not valid UTF-8, read as windows-1252; give the text's encoding with "
                 "--encoding NAME (such as latin1 or cp850), or --cp437 if its bytes are code "
                 "page 437 already");
  if (text.replaced == 0) return;
  if (strict) {
    std::vector<std::string> places;
    for (const Replacement& r : text.replacements)
      places.push_back(Place(name, r) + ": " + Described(r));
    // replaced counts all the places while replacements holds just the first of them: 120 replaced
    // with 50 kept adds "and 70 more".
    if (text.replaced > text.replacements.size())
      places.push_back("and " + std::to_string(text.replaced - text.replacements.size()) + " more");
    throw Error(name, 0, 0,
                std::to_string(text.replaced) +
                    (text.replaced == 1 ? " character has" : " characters have") +
                    " no place in code page 437 (--strict refuses to replace them):",
                places);
  }
  // Without --strict three examples are enough to judge by: 5 replaced characters show three
  // places and ", and 2 more".
  constexpr size_t kShown = 3;
  std::ostringstream summary;
  summary << name << ": " << text.replaced << (text.replaced == 1 ? " character" : " characters")
          << " replaced by the closest code page 437 form:";
  for (size_t i = 0; i < text.replacements.size() && i < kShown; ++i) {
    const Replacement& r = text.replacements[i];
    // An empty form is a character that was dropped, such as a zero-width space. Quoted would show
    // it as a pair of quotes with nothing between them.
    summary << (i == 0 ? " " : ", ") << r.line << ":" << r.column << " " << Described(r) << " as "
            << (r.form.empty() ? "nothing" : Quoted(r.form));
  }
  if (text.replaced > kShown) summary << ", and " << text.replaced - kShown << " more";
  summary << " (--strict refuses and lists the first 50)";
  WriteMessage(err, summary.str());
}

// The first that has an answer decides: the flags, the manifest, then the file's name. The parser
// refuses --markdown together with --no-markdown, so the order of those two tests does not matter.
bool IsMarkdown(const BuildOptions& o, const Manifest* manifest, const ManifestSection* m,
                const Input& in) {
  if (o.markdown) return true;
  if (o.no_markdown) return false;
  if (auto markdown = Setting(manifest, m, &ManifestSection::markdown)) return *markdown;
  return IsMarkdownName(in.path);
}

// Code lines cut to fit: how many and where, so that the author can re-wrap them.
void ReportCutLines(const RenderedMarkdown& rendered, const std::string& name, std::ostream& err) {
  if (rendered.cut_lines == 0) return;
  std::ostringstream note;
  // The number of cut lines and the number of places listed can differ, so each picks its own
  // singular or plural: the first from cut_lines, the second from the size of cut_at.
  note << name << ": note: " << rendered.cut_lines
       << (rendered.cut_lines == 1 ? " code line is" : " code lines are")
       << " too wide for 80 columns and cut at column 79 (marked \xC2\xBB):"
       << (rendered.cut_at.size() == 1 ? " line" : " lines");
  for (size_t i = 0; i < rendered.cut_at.size(); ++i)
    note << (i == 0 ? " " : ", ") << rendered.cut_at[i];
  // cut_at may list fewer lines than were cut; the difference is given as a count, so the total in
  // the note still adds up.
  if (rendered.cut_lines > rendered.cut_at.size())
    note << " and " << rendered.cut_lines - rendered.cut_at.size() << " more";
  note << "; re-wrap them to show them whole";
  WriteMessage(err, note.str());
}

void ReportTablesAsText(const RenderedMarkdown& rendered, const std::string& name,
                        std::ostream& err) {
  // table_cells is 0 unless the tables went over the limit, so it serves as the sign that there is
  // something to report as well as the figure to print.
  if (rendered.table_cells == 0) return;
  WriteMessage(err, name + ": note: its tables would make " + std::to_string(rendered.table_cells) +
                        " cells, more than " + std::to_string(kMaxTableCells) +
                        "; they are read as text");
}

// The stored lines of one input, read no further than max_lines. A Markdown input is decoded
// and rendered first, and its headings go to the rule. An input that looks like no text is
// refused unless binary.
TextResult ReadInput(const Input& in, const TextOptions& options, bool markdown, bool binary,
                     SplitRule* rule, size_t sections_left, std::ostream& err) {
  TextOptions limited = options;
  // A text that may be split can fill the sections still free; one that may not has a single
  // section's worth. Reading stops at this limit, so an enormous file is not read in full just to
  // be refused.
  limited.max_lines = rule->split ? sections_left * format::kMaxLines : format::kMaxLines;
  // --binary goes in as the wide argument, which turns all the checks off, just as for an encoding
  // whose ordinary texts contain NUL bytes.
  BinaryCheck check(in.path, options.cp437, binary || IsWideEncoding(options.encoding));
  TextResult text;
  if (markdown) {
    TextResult decoded;
    // Markdown needs the whole text before it can be rendered, so it is read at once, while plain
    // text below goes through in pieces. The check still sees the bytes as they are in the file,
    // before any decoding.
    const std::string bytes = ReadWholeFile(in.path);
    check.Feed(bytes.data(), bytes.size());
    check.Finish();
    RenderedMarkdown rendered =
        RenderMarkdown(DecodeToUtf8(bytes, in.path, limited, &decoded), in.path);
    ReportCutLines(rendered, in.path, err);
    ReportTablesAsText(rendered, in.path, err);
    // The rendered text is UTF-8 whatever the file was. Leaving the input's encoding in place
    // would have it decoded a second time, turning an "é" into two characters.
    limited.encoding.clear();
    limited.cp437 = false;
    text = ReadSectionText(rendered.text, in.path + " (rendered)", limited);
    // The second reading sees only the renderer's output, so the count and place of bad bytes are
    // carried over from the decoding of the file itself.
    text.not_utf8 = decoded.not_utf8;
    text.not_utf8_line = decoded.not_utf8_line;
    text.not_utf8_column = decoded.not_utf8_column;
    // The renderer gives headings by rendered line, and the rule needs lines of the text that is
    // split. Both are the same text here, so they go over unchanged.
    for (const RenderedHeading& h : rendered.headings)
      rule->marked.push_back({h.line, h.level});
  } else {
    TextReader reader(in.path, limited);
    ReadFileInPieces(in.path, [&](const char* data, size_t size) {
      // The check comes first, so a binary piece is refused before the reader turns it into
      // replacement characters. What the reader returns is handed on to ReadFileInPieces.
      check.Feed(data, size);
      return reader.Feed(data, size);
    });
    // A file shorter than the sample has had no verdict on its control characters yet. Calling
    // this before reader.Finish keeps a refusal of the text from hiding that it is no text at all.
    check.Finish();
    text = reader.Finish();
  }
  // From here on the text did not fit. Which of the two refusals follows depends on whether a
  // split was allowed, since only without one does leaving out --no-split help.
  if (!text.cut) return text;
  if (!rule->split)
    throw Error(in.path, text.cut_line, text.cut_column,
                "the section has more than " + std::to_string(format::kMaxLines) +
                    " lines; at most " + std::to_string(format::kMaxLines) + " fit (stored line " +
                    std::to_string(format::kMaxLines + 1) +
                    " begins here; without --no-split the text becomes several sections)");
  throw Error(in.path, text.cut_line, text.cut_column,
              "the text is too long even for " + std::to_string(sections_left) +
                  " sections: at most " + std::to_string(limited.max_lines) + " lines fit (" +
                  std::to_string(format::kMaxLines) + " a section, " +
                  std::to_string(format::kMaxSections) + " sections a document); stored line " +
                  std::to_string(limited.max_lines + 1) + " begins here");
}

// Copies the half-open range from begin up to but not including end: 0 and 3 give the first three
// lines, and equal bounds give none.
std::vector<SourceLine> LinesOf(const std::vector<SourceLine>& lines, size_t begin, size_t end) {
  return std::vector<SourceLine>(lines.begin() + static_cast<ptrdiff_t>(begin),
                                 lines.begin() + static_cast<ptrdiff_t>(end));
}

// The note after a split: how the text was cut, and how it stays whole (or why it cannot).
std::string SplitNote(size_t line_count, const SplitResult& split, const SplitRule& rule,
                      const std::string& split_at_name, bool markdown) {
  const std::string limit =
      rule.split_lines == 1 ? "1 line" : std::to_string(rule.split_lines) + " lines";
  const std::string made = std::to_string(line_count) + " lines make " +
                           std::to_string(split.parts.size()) + " sections";
  const std::string headings = markdown ? "its Markdown headings" : "its headings";
  std::string note;
  // Each case says how the cuts were chosen and which limit applied. With --split-at matching 12
  // lines of a 900-line text cut into 12 sections, the first reads "900 lines make 12 sections,
  // one from each of the 12 lines --split-at matches".
  switch (split.how) {
    case SplitHow::kSplitAt:
      note = made + ", one from each of the " + std::to_string(split.matches) + " lines " +
             split_at_name + " matches";
      break;
    case SplitHow::kSplitAtPacked:
      note = split_at_name + " matches " + std::to_string(split.matches) +
             " lines, more sections than a document holds (" +
             std::to_string(format::kMaxSections) +
             "): neighbouring matches share sections of up to " + limit + ", and " + made;
      break;
    case SplitHow::kHeadings:
      note = made + ", one at each of " + headings + " (--split-headings)";
      break;
    case SplitHow::kHeadingsPacked:
      note = made + " of up to " + limit + ", cut at " + headings +
             " (neighbouring entries share one)";
      break;
    // Both are worded alike: neither cut at a heading or a match, so the text can only be
    // described by its size.
    case SplitHow::kSize:
    case SplitHow::kWhole:
      note = made + " of up to " + limit + ", cut at blank lines (it has no headings)";
      break;
  }
  if (split.cut_again) note += ", and a part too long for one cut again at blank lines";
  // An expression that matched nothing is probably mistyped, yet the text may have been split for
  // another reason. Saying so first keeps the author from taking that split for the work of the
  // expression.
  if (!rule.split_at.empty() && split.matches == 0 && split.how != SplitHow::kSplitAt)
    note = split_at_name + " matches no line; " + note;
  // Where the text is too long for one section there is no way to keep it whole, so the note must
  // not suggest one. Otherwise the sentence below names what caused the split.
  if (!split.fits_one) return note + "; too long for one section (--no-split refuses it)";
  // An expression without matches did not cause the split, so in that case --split-headings is
  // what the author would leave out.
  const bool by_split_at = !rule.split_at.empty() && split.matches > 0;
  return note + "; without " + (by_split_at ? split_at_name : "--split-headings") +
         " it stays one section";
}

// The sections an input's lines make, with a note when there are several.
std::vector<TextPart> PartsOf(const Input& in, const std::vector<SourceLine>& lines,
                              const std::string& title, const SplitRule& rule,
                              const std::string& split_at_name, bool markdown, size_t sections_left,
                              std::ostream& err) {
  SplitResult split = SplitText(lines, title, rule, in.path);
  // Written before the count is tested: when the refusal below follows, the author has already
  // read how the text came to so many sections.
  if (split.parts.size() > 1)
    WriteMessage(
        err, in.path + ": note: " + SplitNote(lines.size(), split, rule, split_at_name, markdown));
  // sections_left already leaves one section for each input still to come, so a text is refused
  // here rather than a later file that had done nothing wrong.
  if (split.parts.size() > sections_left)
    throw Error(in.path, 0, 0,
                "the text makes " + std::to_string(split.parts.size()) + " sections, but only " +
                    std::to_string(sections_left) + " of the " +
                    std::to_string(format::kMaxSections) + " a document holds are left");
  return split.parts;
}

// The base settings with the manifest's section of the file over them.
SectionSettings SettingsFor(const SectionSettings& base, const ManifestSection* m) {
  // Works on a copy, since the same base is used again for the next input. A null section returns
  // that copy unchanged.
  SectionSettings settings = base;
  if (m == nullptr) return settings;
  if (m->text_colors) settings.text_colors = *m->text_colors;
  if (m->status_colors) settings.status_colors = *m->status_colors;
  if (m->print_enabled) settings.print_enabled = *m->print_enabled ? 1 : 0;
  return settings;
}

// One input as one section or, split, several; appended to sections. Returns its title.
std::string AddInput(const Input& in, const BuildOptions& o, const Manifest* manifest,
                     const SectionSettings& base, size_t sections_left,
                     std::vector<Section>* sections, std::ostream& err) {
  const ManifestSection* m = in.manifest;
  // A file the manifest names that is not there is reported at the manifest's line.
  struct stat st;
  // Asked before anything is read, because a failed reading would name the file but not the
  // manifest's line that asked for it.
  if (m != nullptr && manifest != nullptr && stat(in.path.c_str(), &st) != 0)
    throw Error(manifest->path, m->line, 0,
                "[" + m->file + "] names " + in.path +
                    ": cannot be read: " + std::string(std::strerror(errno)));
  const SectionSettings settings = SettingsFor(base, m);
  // Settled before the file is read, so an unusable title is refused without the work of decoding
  // and rendering.
  const std::string title = InputTitle(in, manifest, err);
  // Not const: ReadInput adds the headings of a Markdown text to it, and PartsOf splits by them.
  // The calls have to stay in this order.
  SplitRule rule = SplitRuleOf(o, manifest, m);
  const bool markdown = IsMarkdown(o, manifest, m, in);
  TextResult text =
      ReadInput(in, TextOptionsOf(o, manifest, m), markdown, o.binary, &rule, sections_left, err);
  // A Markdown text's places are those of its rendered lines.
  ReportReplacements(text, markdown ? in.path + " (rendered)" : in.path, o.strict, err);
  // Only a name for the notes; the expression itself is already in the rule, where the command
  // line has replaced the manifest's.
  const std::string split_at_name = o.split_at.empty() ? "the manifest's split-at" : "--split-at";
  // The parts take their titles from the split and share the input's other settings. Each is
  // encoded by itself, which lets a section have its own symbol table.
  for (const TextPart& part :
       PartsOf(in, text.lines, title, rule, split_at_name, markdown, sections_left, err)) {
    Section section;
    section.settings = settings;
    section.settings.title = part.title;
    section.encoded = EncodeSection(LinesOf(text.lines, part.begin, part.end), in.path);
    sections->push_back(std::move(section));
  }
  // The title of the whole input, not of its last part: Build makes it the document's title when
  // one text has become several sections.
  return title;
}

// The output may be none of the files the build read: inputs, manifest, stub.
void WriteBuiltDocument(const BuildOptions& o, const DocumentSettings& document,
                        const std::vector<Section>& sections, const std::vector<Input>& inputs,
                        const std::string& tool_path, std::ostream& out, std::ostream& err) {
  // An empty --target means the default, as it does when the option is missing.
  const TargetStub* target = o.target.empty() ? &DefaultTarget() : FindTarget(o.target);
  if (target == nullptr)
    throw Error("--target: '" + o.target + "' is not a target (" + TargetNames() + ")");
  // A stub given by path is used as it is, but the target still decides which check and which
  // warning about the name apply to it.
  std::string stub_path = o.stub.empty() ? FindStub(tool_path, *target) : o.stub;
  if (stub_path.empty())
    throw Error(std::string("no viewer stub for ") + target->name + " (" + target->file +
                ") beside the tool or in ../lib/selfdoc; give --stub PATH");
  Bytes stub = ReadStub(stub_path);
  std::string warning;
  // Made a std::string so that the letters are compared; two const char* would be compared by
  // address. A target that is none of these three gets neither check nor warning here.
  if (target->name == std::string(kDosTarget)) {
    CheckDosStub(stub, stub_path);
    warning = DosNameWarning(o.output);
  } else if (target->name == std::string(kWindowsTarget)) {
    CheckWindowsStub(stub, stub_path);
    warning = WindowsNameWarning(o.output);
  } else if (target->name == std::string(kPcTarget)) {
    CheckPcStub(stub, stub_path);
    // DOS asks more of the name than Windows does.
    warning = DosNameWarning(o.output);
  }
  // A name that DOS or Windows would not accept is only a warning, since the file can be renamed
  // after the build.
  if (!warning.empty()) WriteMessage(err, "warning: " + warning);
  // The file is complete in memory before the output is opened, so a refusal up to here leaves an
  // earlier output as it was.
  Bytes file = WriteDocument(stub, document, sections);
  // The words beside each path say what the file was to the build, for the message that refuses an
  // output of the same name.
  std::vector<SourceFile> sources;
  for (const Input& in : inputs)
    sources.push_back({in.path, "an input"});
  if (!o.manifest.empty()) sources.push_back({o.manifest, "the manifest"});
  sources.push_back({stub_path, "the viewer stub"});
  WriteOutputFile(o.output, std::string(file.begin(), file.end()), OutputKind::kProgram, sources,
                  out);
}

int Build(const BuildOptions& o, std::ostream& out, std::ostream& err,
          const std::string& tool_path) {
  // Lives until the end of the build, as the inputs point into its sections and m points at it.
  std::optional<Manifest> manifest;
  if (!o.manifest.empty()) manifest = ParseManifest(ReadWholeFile(o.manifest), o.manifest);
  const Manifest* m = manifest ? &*manifest : nullptr;
  // The same test is made again before writing. Doing it here as well reports a mistyped target
  // before any input is read.
  if (!o.target.empty() && FindTarget(o.target) == nullptr)
    throw Error("--target: '" + o.target + "' is not a target (" + TargetNames() + ")");
  std::vector<Input> inputs = CollectInputs(o, m);
  if (inputs.empty()) throw Error("no input files (give FILE... or a manifest that names them)");
  // An input makes at least one section, so too many files can be refused at once. It also keeps
  // the subtraction below from going under zero.
  if (inputs.size() > static_cast<size_t>(format::kMaxSections))
    throw Error(std::to_string(inputs.size()) + " input files; a document holds at most " +
                std::to_string(format::kMaxSections) + " sections");

  DocumentSettings document = DocumentSettingsOf(o, m);
  SectionSettings base = BaseSettingsOf(o, m);
  std::vector<Section> sections;
  std::string first_title;
  for (size_t i = 0; i < inputs.size(); ++i) {
    // Each input after this one needs a section of its own.
    size_t left = format::kMaxSections - sections.size() - (inputs.size() - 1 - i);
    std::string title = AddInput(inputs[i], o, m, base, left, &sections, err);
    if (i == 0) first_title = title;
  }
  bool titled = o.title || (m && m->document_title);
  // Not an error: the same command may well give one section today and several when the text
  // grows.
  if (sections.size() == 1 && titled)
    err << "selfdoc: warning: a one-section document has no document title; it is not stored\n";
  // A single text split into sections is a document by the text's own name.
  if (sections.size() > 1 && !titled && inputs.size() == 1) document.title = first_title;
  WriteBuiltDocument(o, document, sections, inputs, tool_path, out, err);
  return kExitOk;
}

ParsedDocument Parse(const ReadOptions& o) {
  return ParseDocument(ReadDocumentFile(o.file), o.offset);
}

// Shows whatever could be parsed, also of a file that is damaged, and lists the problems at the
// end. The exit code depends on readable alone, so a checksum that does not hold is shown but does
// not by itself change it.
int Inspect(const ReadOptions& o, std::ostream& out) {
  if (o.json) {
    Bytes file = ReadDocumentFile(o.file);
    ParsedDocument d = ParseDocument(file, o.offset);
    out << InspectJson(o.file, file, d);
    return d.readable ? kExitOk : kExitError;
  }
  ParsedDocument d = Parse(o);
  out << "file: " << Escaped(o.file) << " (" << d.file_size << " bytes)\n";
  // Shown when the offset has a source to name. Without a stamp or --offset the number in d.offset
  // would say nothing.
  if (d.offset_stamped || o.offset)
    out << "DocumentOffset: " << d.offset
        << (d.offset_stamped ? " (stamped in the stub)" : " (given)") << "\n";
  const Bytes program = ReadDocumentFile(o.file);
  // The program is the part before the offset, so there is none at offset 0, and an offset beyond
  // the end of the file cannot be used to look at it.
  if (d.offset != 0 && d.offset <= program.size())
    out << "program: " << ProgramKindName(KindOfProgram(program, d.offset)) << ", target "
        << StubTarget(program, d.offset) << "\n";
  if (d.section_count != 0) {
    out << "layout: " << (d.section_count == 1 ? "one section" : "several sections") << "\n";
    out << "SectionCount: " << int{d.section_count} << "\n";
  }
  // These fields belong to the contents menu, which a document of one section does not have.
  if (d.readable && d.section_count > 1) {
    out << "TablePosition: " << d.table_position << "\n";
    out << "DocumentTitle: " << Quoted(d.title) << "\n";
    out << "TitleColors: " << ColorsText(d.title_colors) << "\n";
    out << "BackdropColors: " << ColorsText(d.backdrop_colors) << "\n";
    // int{} makes the byte print as a number; a uint8_t sent to a stream would come out as a
    // character. The other byte fields are converted for the same reason.
    out << "BackdropChar: " << int{d.backdrop_char} << " ("
        << Cp437ToUtf8(std::string(1, static_cast<char>(d.backdrop_char))) << ")\n";
  }
  for (size_t i = 0; i < d.sections.size(); ++i) {
    const ParsedSection& s = d.sections[i];
    out << "section " << i + 1 << ": " << Quoted(s.title) << "\n";
    out << "  lines: " << s.decoded.lines_in_block << "\n";
    out << "  block: position " << s.block_position << ", size " << s.block_size;
    // The two sizes differ when the file ends before the block does, so a cut file shows how much
    // of the section is there.
    if (s.block.size() != s.block_size) out << " (" << s.block.size() << " in the file)";
    out << "\n";
    out << "  TextColors: " << ColorsText(s.text_colors) << "\n";
    out << "  StatusColors: " << ColorsText(s.status_colors) << "\n";
    out << "  PrintEnabled: " << int{s.print_enabled} << (s.print_enabled != 0 ? " (on)" : " (off)")
        << "\n";
    out << "  SymbolTable:";
    for (uint8_t b : s.symbols)
      out << " " << int{b};
    out << "\n";
  }
  // Both values are printed, as the difference is of use when a file has been changed; without a
  // stored checksum to read there is nothing to compare.
  if (d.checksum_known)
    out << "checksum: stored " << Hex32(d.stored_checksum) << ", computed "
        << Hex32(d.computed_checksum)
        << (d.stored_checksum == d.computed_checksum ? ": holds\n" : ": does not hold\n");
  for (const std::string& p : d.problems)
    out << "problem: " << p << "\n";
  for (const std::string& n : d.notes)
    out << "note: " << n << "\n";
  return d.readable ? kExitOk : kExitError;
}

int Extract(const ReadOptions& o, std::ostream& out, std::ostream& err) {
  // --all writes a folder and takes none of the choices below. The parser has already refused
  // --section, -o and --raw beside it.
  if (!o.all.empty()) {
    ExtractAll(o.file, o.offset, o.all);
    return kExitOk;
  }
  ParsedDocument d = Parse(o);
  // Unreadable is more than damaged: there is no text to write, so --force does not help. The last
  // problem found is given as the reason.
  if (!d.readable)
    throw Error(o.file, 0, 0, d.problems.empty() ? "cannot be read" : d.problems.back());
  // A damaged or cut file gives text that may be wrong or short: only --force takes it.
  std::string damage;
  for (const std::string& p : d.problems)
    damage += (damage.empty() ? "" : "; ") + p;
  if (!damage.empty() && !o.force)
    throw Error(o.file, 0, 0, "is damaged: " + damage + " (--force writes what can be read of it)");
  if (!damage.empty())
    WriteMessage(err, "warning: " + o.file + ": is damaged: " + damage +
                          "; written as far as it can be read");
  // Sections are counted from 1 for the user and from 0 in the vector. The range test has to come
  // before the index below, where 0 would become a huge number.
  if (o.section < 1 || o.section > static_cast<int>(d.sections.size()))
    throw Error(o.file, 0, 0,
                "has no section " + std::to_string(o.section) + " (sections 1 to " +
                    std::to_string(d.sections.size()) + ")");
  const ParsedSection& s = d.sections[static_cast<size_t>(o.section - 1)];
  std::string text;
  // Stored lines have no line end of their own, so one is put after each, the last included. With
  // --raw the bytes stay as stored and only the line ends are added.
  for (const std::string& line : s.decoded.lines)
    text += (o.raw ? line : Cp437ToUtf8(line)) + "\n";
  // No -o means "-", standard output. The document is listed as a source so that its own text
  // cannot be written over it.
  WriteOutputFile(o.output.empty() ? "-" : o.output, text,
                  o.raw ? OutputKind::kRawBytes : OutputKind::kText, {{o.file, "the document"}},
                  out);
  return kExitOk;
}

// The stub for any PC, made of the two stamped stubs, stamped and recorded as genuine.
int Combine(const std::string& windows_path, const std::string& dos_path, const std::string& output,
            const std::string& hashes) {
  // Both go through ReadStub, so a stub that is not stamped with its own size is refused before
  // the two are joined.
  const Bytes windows = ReadStub(windows_path);
  const Bytes dos = ReadStub(dos_path);
  Bytes file = CombineStubs(windows, windows_path, dos, dos_path);
  // WriteOutputFile wants a stream for output that goes to the terminal. The command has nothing
  // to show there, so it gets one that is thrown away.
  std::ostringstream unused;
  WriteOutputFile(output, std::string(file.begin(), file.end()), OutputKind::kProgram,
                  {{windows_path, "the Windows stub"}, {dos_path, "the DOS stub"}}, unused);
  // Recorded last and from the same bytes that were written: if the writing throws, the table
  // gains no entry for a stub that does not exist.
  RecordStubHash(output, file, hashes, kPcTarget);
  return kExitOk;
}

int Stamp(const std::string& path, const std::string& hashes) {
  Bytes file = ReadDocumentFile(path);
  // Changes the bytes in memory. The hash below must be taken after this, as the stamp is part of
  // the file it is to recognise.
  StampOffset(&file, path);
  // The stub is stamped in place: it is its own output.
  std::ostringstream unused;
  WriteOutputFile(path, std::string(file.begin(), file.end()), OutputKind::kProgram, {}, unused);
  RecordStubHash(path, file, hashes);
  return kExitOk;
}

// The parser writes the value through o when it runs, so the ReadOptions must still exist then;
// RunSelfdoc keeps them as locals for its whole length.
void AddOffsetOption(CLI::App* sub, ReadOptions* o) {
  sub->add_option("--offset", o->offset,
                  "DocumentOffset to use instead of the one stamped in the stub");
}

}  // namespace

std::string FindStub(const std::string& tool_path) {
  return FindStub(tool_path, DefaultTarget());
}

// Sets up the commands, parses, then runs the one that was given. Options are bound to local
// variables, which the parser fills, so nothing may read them before app.parse. The result is
// kExitUsage for a command line that cannot be understood, kExitError for work that failed, and
// otherwise what the command returns.
int RunSelfdoc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::string& tool_path) {
  CLI::App app("selfdoc builds, inspects, extracts and verifies self-displaying documents.",
               "selfdoc");
  // A function instead of a text, so the stubs are looked for and read only when --version is
  // asked for, not on each run.
  app.set_version_flag(
      "--version", [&tool_path] { return VersionText(tool_path); },
      "Show the version and, for each target, the viewer stub that build takes");
  app.require_subcommand(1);

  BuildOptions build;
  CLI::App* b = app.add_subcommand(
      "build",
      "Build a document file: the viewer stub with the documents appended. One FILE makes a "
      "one-section document; several make a contents menu, one section each, and a text over " +
          std::to_string(format::kMaxLines) +
          " lines several sections, cut at its own headings. A FILE may be given as TITLE=FILE; "
          "else the section's title is the file name without .txt, .md, .markdown, .text or .asc, "
          "its first letter a capital. Characters code page 437 lacks become their closest form "
          "(one line on stderr says which; --strict refuses instead).");
  b->add_option("-o,--output", build.output, "the document file to write (- for standard output)")
      ->required();
  b->add_option("--stub", build.stub,
                "the viewer stub (default: selfdoc-viewer beside this tool, or "
                "../lib/selfdoc/selfdoc-viewer)");
  b->add_option("--target", build.target,
                "the machines the document runs on: " + TargetNames() +
                    " (default: " + DefaultTarget().name +
                    ", this machine's; dos: the stub selfdoc-dos.exe, the output named NAME.EXE; "
                    "windows-x86_64: selfdoc-windows.exe, the output named NAME.exe; pc: one "
                    "file for MS-DOS and Windows, selfdoc-pc.exe, the output named NAME.EXE)");
  b->add_option("--manifest", build.manifest, "an INI file of document and section settings");
  b->add_option("--title", build.title,
                "the document title (at most " + std::to_string(format::kDocumentTitleCapacity) +
                    " characters)");
  b->add_option("--title-colors", build.title_colors,
                "colours of the document title and hint line, FG,BG (default white,blue)");
  b->add_option("--backdrop-colors", build.backdrop_colors,
                "colours of the contents screen's backdrop (default light-grey,blue)");
  b->add_option("--backdrop-char", build.backdrop_char,
                "the backdrop character: a number 0 to 255 or one character (default 176, \u2591)");
  b->add_option("--text-colors", build.text_colors,
                "colours of the text of every section (default light-grey,blue)");
  b->add_option("--status-colors", build.status_colors,
                "colours of the status line, prompts and help (default black,light-grey)");
  b->add_option("--print", build.print,
                "on or off: offer printing and print to disk, and write the text when the "
                "document's output is no terminal (default on)");
  b->add_flag("--cp437", build.cp437, "the input files hold code page 437 bytes, not UTF-8");
  b->add_flag("--no-wrap", build.no_wrap, "refuse lines wider than 80 columns instead of wrapping");
  b->add_option("--encoding", build.encoding,
                "the input files' encoding, any that iconv knows (latin1, windows-1252, cp850; "
                "default UTF-8)");
  b->add_flag("--strict", build.strict,
              "refuse characters code page 437 lacks instead of replacing them by their "
              "closest form; the refusal lists the first 50 places and counts the rest");
  b->add_flag("--no-split", build.no_split,
              "refuse a text over " + std::to_string(format::kMaxLines) +
                  " lines instead of making it several sections");
  b->add_flag("--markdown", build.markdown,
              "render the input files as Markdown (CommonMark with the GitHub extensions; the "
              "default for .md and .markdown files)");
  b->add_flag("--no-markdown", build.no_markdown, "take .md files as plain text")
      ->excludes("--markdown");
  b->add_flag("--binary", build.binary,
              "build inputs that look like no text (NUL bytes, or more than one byte in 20 a "
              "control character), which are refused otherwise");
  b->add_option("--split-at", build.split_at,
                "a regular expression (RE2's syntax): every line it matches begins a new "
                "section, whatever the text's length");
  b->add_flag("--split-headings", build.split_headings,
              "begin a section at each of the text's headings, whatever its length (without "
              "it a text that fits one section stays whole, and a longer one is cut at its "
              "headings into sections of up to " +
                  std::to_string(format::kMaxLines) + " lines)");
  b->add_option("--split-lines", build.split_lines,
                "the most lines a section takes (1 to " + std::to_string(format::kMaxLines) + ")")
      ->check(CLI::Range(1, format::kMaxLines));
  b->add_option("FILE", build.inputs, "text files, one section each, as FILE or TITLE=FILE");
  // An empty value is a mistake (an unset shell variable, say), not "use the default".
  const CLI::Validator not_empty(
      [](std::string& value) { return value.empty() ? std::string("an empty value") : ""; },
      "NOT EMPTY", "not empty");
  // --title, --target and --split-lines are not in this list. A name here must be one registered
  // above, as get_option throws for an unknown one.
  for (const char* name : {"--output", "--stub", "--manifest", "--title-colors",
                           "--backdrop-colors", "--backdrop-char", "--text-colors",
                           "--status-colors", "--print", "--encoding", "--split-at"})
    b->get_option(name)->check(not_empty);

  ReadOptions inspect;
  CLI::App* i = app.add_subcommand("inspect",
                                   "Show a document file's layout, header, sections and checksum.");
  i->add_option("FILE", inspect.file, "the document file")->required();
  i->add_flag("--json", inspect.json,
              "one JSON object for scripts (its keys are listed in the format description)");
  AddOffsetOption(i, &inspect);

  ReadOptions extract;
  CLI::App* e =
      app.add_subcommand("extract",
                         "Write a section's text as UTF-8 (or raw code page 437), or with --all "
                         "every section and a manifest that builds the document again.");
  e->add_option("FILE", extract.file, "the document file")->required();
  e->add_option("--section", extract.section, "the section, from 1 (default 1)");
  e->add_option("-o,--output", extract.output, "the file to write (default: standard output)");
  e->add_flag("--raw", extract.raw, "write the code page 437 bytes as stored");
  e->add_flag("--force", extract.force,
              "write what can be read of a damaged or cut file instead of refusing it");
  e->add_option("--all", extract.all,
                "write every section's text as UTF-8 into this folder, with a manifest.ini that "
                "builds the same document again (with the same stub)")
      ->excludes("--section")
      ->excludes("-o")
      ->excludes("--raw");
  AddOffsetOption(e, &extract);

  ReadOptions verify;
  CLI::App* v = app.add_subcommand(
      "verify",
      "Check a document file before running it: its structure, every section's text, the "
      "checksum (which covers only the first and last 512 bytes) and its program part against "
      "the genuine viewer stubs; exit code 0 only when all hold and the viewer is genuine.");
  v->add_option("FILE", verify.file, "the document file")->required();
  v->add_flag("--json", verify.json, "report as one JSON object");
  AddOffsetOption(v, &verify);

  PreviewOptions preview;
  CLI::App* p = AddPreviewCommand(&app, &preview);

  std::string stamp_path;
  CLI::App* s = app.add_subcommand("stamp", "Write a viewer stub's size into its DocumentOffset.");
  s->group("");  // a build step, not for users
  s->add_option("FILE", stamp_path, "the linked viewer stub")->required();
  std::string stamp_hashes;
  s->add_option("--hashes", stamp_hashes,
                "the table of genuine stubs to record it in (default: selfdoc-stubs.sha256 "
                "beside it)");

  std::string combine_windows, combine_dos, combine_output, combine_hashes;
  CLI::App* c = app.add_subcommand(
      "combine", "Make the stub for any PC: a Windows stub with a DOS stub behind it.");
  c->group("");  // a build step, not for users
  c->add_option("WINDOWS", combine_windows, "the stamped Windows stub")->required();
  c->add_option("DOS", combine_dos, "the stamped DOS stub")->required();
  c->add_option("-o,--output", combine_output, "the combined stub to write")->required();
  c->add_option("--hashes", combine_hashes,
                "the table of genuine stubs to record it in (default: selfdoc-stubs.sha256 "
                "beside it)");

  // Mistakes in the command line end here with a pointer to the help. Refusals by a command itself
  // take the other way, through Error, without it.
  const auto usage_error = [&err](const std::string& message) {
    WriteMessage(err, message);
    err << "selfdoc: run 'selfdoc --help' (or 'selfdoc COMMAND --help') for the usage\n";
    return kExitUsage;
  };
  // A first word that is no option and no command would only be reported as a missing command.
  const auto is_command = [&app](const std::string& word) {
    // The empty filter makes CLI11 return the declared subcommands; called without an argument, it
    // would return those already parsed, and there are none yet. The hidden build steps are
    // included, so they can still be run.
    for (const CLI::App* sub : app.get_subcommands({}))
      if (sub->get_name() == word) return true;
    return false;
  };
  // The commands a user is shown, in the order of --help (stamp, a build step, is not one).
  const auto commands = [&app] {
    std::string list;
    // An empty group is what hides a command from the help, so combine is left out here too.
    for (const CLI::App* sub : app.get_subcommands({}))
      if (!sub->get_group().empty()) list += (list.empty() ? "" : ", ") + sub->get_name();
    return list;
  };
  // A word that starts with '-' is left to the parser, which knows the options. The test for an
  // empty word comes first because args[0][0] is looked at next.
  if (!args.empty() && !args[0].empty() && args[0][0] != '-' && !is_command(args[0]))
    return usage_error("'" + args[0] + "' is not a command (" + commands() + ")");
  try {
    // CLI11 takes a vector of arguments from its back, so they are handed over in reverse: build
    // a.txt goes in as a.txt, build.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    // --help and --version also arrive as a ParseError, with exit code 0. app.exit prints their
    // text, to out, and the run counts as a success.
    if (error.get_exit_code() == 0) {
      app.exit(error, out, err);
      return kExitOk;
    }
    return usage_error(error.what());
  }
  // The parser cannot make FILE a required argument, since a manifest may name the files instead.
  // A manifest that names none is found later, in Build.
  if (b->parsed() && build.inputs.empty() && build.manifest.empty())
    return usage_error("build: no input files (give FILE... or a manifest that names them)");

  try {
    // The parser has made sure that exactly one subcommand was given, so the order of these tests
    // does not matter.
    if (b->parsed()) return Build(build, out, err, tool_path);
    if (i->parsed()) return Inspect(inspect, out);
    if (e->parsed()) return Extract(extract, out, err);
    if (v->parsed()) return VerifyDocument(verify.file, verify.offset, verify.json, tool_path, out);
    if (p->parsed()) return RunPreview(preview, out, err);
    if (s->parsed()) return Stamp(stamp_path, stamp_hashes);
    if (c->parsed()) return Combine(combine_windows, combine_dos, combine_output, combine_hashes);
  } catch (const Error& error) {
    // Every message is escaped whole as it is printed: names, titles and values from outside
    // reach the terminal only as visible escapes.
    WriteMessage(err, error.first(), error.more());
    // Whatever else is thrown, by the standard library for instance, has just its own text to
    // show, and still ends in a message and an exit code.
    return kExitError;
  } catch (const std::exception& error) {
    WriteMessage(err, error.what());
    return kExitError;
  }
  return kExitUsage;
}

}  // namespace authoring
