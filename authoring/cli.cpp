// authoring/cli.cpp - the selfdoc command line.
//
// Arguments are parsed with CLI11; every refusal is printed as "selfdoc: FILE:LINE: message"
// (or without the place when there is none) and gives a non-zero exit code.
#include "authoring/cli.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "authoring/colors.hpp"
#include "authoring/container.hpp"
#include "authoring/cp437_text.hpp"
#include "authoring/encoder.hpp"
#include "authoring/error.hpp"
#include "authoring/escape.hpp"
#include "authoring/files.hpp"
#include "authoring/manifest.hpp"
#include "authoring/output_file.hpp"
#include "authoring/preview.hpp"
#include "authoring/stub_hashes.hpp"
#include "authoring/text_input.hpp"
#include "authoring/verify.hpp"
#include "platform/cp437.hpp"

#ifndef SELFDOC_VERSION
#define SELFDOC_VERSION "0.1.0"
#endif

namespace authoring {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCommandLine = "command line";

struct BuildOptions {
  std::string output;
  std::string stub;
  std::string manifest;
  std::optional<std::string> title;
  std::string title_colors, backdrop_colors, backdrop_char, text_colors, status_colors, print;
  bool cp437 = false;
  bool no_wrap = false;
  std::vector<std::string> inputs;
};

struct ReadOptions {
  std::string file;
  std::optional<uint32_t> offset;
  int section = 1;
  std::string output;
  bool raw = false;
  bool json = false;
  bool force = false;
};

struct Input {
  std::string path;
  std::optional<std::string> title;  // from TITLE=FILE
  const ManifestSection* manifest = nullptr;
};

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
  size_t pos = 0;
  for (int n = 1; pos < utf8.size(); ++n) {
    const size_t at = pos;
    uint32_t cp = 0;
    const std::string where = "character " + std::to_string(n) + ", ";
    if (!NextCodePoint(utf8, &pos, &cp)) {
      char hex[8];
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
  return "holds a character that code page 437 has not";
}

// A title in code page 437, refused when it has no place in code page 437 or is too long.
std::string Title(const std::string& utf8, int capacity, const std::string& file, int line,
                  const std::string& what) {
  std::string cp437;
  if (!Utf8ToCp437(utf8, &cp437))
    throw Error(file, line, 0, what + " '" + utf8 + "': " + FirstMissingCharacter(utf8));
  if (static_cast<int>(cp437.size()) > capacity)
    throw Error(file, line, 0,
                what + " '" + utf8 + "' has " + std::to_string(cp437.size()) +
                    " characters; at most " + std::to_string(capacity) + " fit");
  return cp437;
}

std::string Hex32(uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", v);
  return buffer;
}

std::string ColorsText(Colors c) {
  return std::to_string(c.fg) + " on " + std::to_string(c.bg) + " (" + ColorName(c.fg) + " on " +
         ColorName(c.bg) + ")";
}

std::string Quoted(const std::string& cp437) {
  return "\"" + Cp437ToUtf8(cp437) + "\"";
}

std::vector<Input> CollectInputs(const BuildOptions& o, const Manifest* manifest) {
  std::vector<Input> inputs;
  for (const std::string& arg : o.inputs) {
    Input in;
    size_t eq = arg.find('=');
    std::error_code ec;
    // TITLE=FILE, unless the whole argument names a file.
    if (eq != std::string::npos && !fs::exists(arg, ec)) {
      in.title = arg.substr(0, eq);
      in.path = arg.substr(eq + 1);
    } else {
      in.path = arg;
    }
    inputs.push_back(in);
  }
  if (manifest == nullptr) return inputs;
  fs::path folder = fs::path(manifest->path).parent_path();
  if (inputs.empty()) {
    for (const ManifestSection& s : manifest->sections) {
      Input in;
      fs::path p(s.file);
      in.path = p.is_absolute() ? p.string() : (folder / p).string();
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
      if (fs::equivalent(resolved, in.path, ec) || fs::equivalent(p, in.path, ec)) {
        in.manifest = &s;
        matched = true;
      }
    }
    if (!matched)
      throw Error(manifest->path, s.line, 0, "[" + s.file + "] is none of the input files");
  }
  return inputs;
}

// An input's text; a file named by the manifest that cannot be read is reported at the
// manifest's line that names it.
std::string ReadInput(const Input& in, const Manifest* manifest) {
  try {
    return ReadWholeFile(in.path);
  } catch (const Error& error) {
    if (in.manifest == nullptr || manifest == nullptr) throw;
    throw Error(manifest->path, in.manifest->line, 0,
                "[" + in.manifest->file + "] names " + error.what());
  }
}

// The viewer stub as the build leaves it: stamped after linking with its own size, so that a
// document appended to it begins at the stamped DocumentOffset.
Bytes ReadStub(const std::string& stub_path) {
  Bytes stub = ReadDocumentFile(stub_path);
  int found = 0;
  std::optional<size_t> stamp = FindOffsetStamp(stub, stub.size(), &found);
  if (!stamp)
    throw Error(stub_path, 0, 0,
                found == 0 ? "not a viewer stub (no DocumentOffset stamp)"
                           : "not a plain viewer stub (the DocumentOffset stamp occurs " +
                                 std::to_string(found) + " times)");
  uint32_t stamped = 0;
  for (int i = 3; i >= 0; --i)
    stamped = stamped << 8 | stub[*stamp + i];
  if (stamped != stub.size())
    throw Error(stub_path, 0, 0,
                "its stamped DocumentOffset is " + std::to_string(stamped) + " but it has " +
                    std::to_string(stub.size()) +
                    " bytes (not stamped after linking, or it already carries a document)");
  return stub;
}

// The places where the tool looks for the stub, in order: beside the tool (the build tree) and
// ../lib/selfdoc (an installed tool), both taken from the tool's real path, so that a link to
// the tool elsewhere still finds them. Empty when the tool's own path cannot be resolved.
std::vector<fs::path> StubCandidates(const std::string& tool_path) {
  std::error_code ec;
  fs::path real = fs::canonical(tool_path, ec);
  if (ec) return {};
  fs::path folder = real.parent_path();
  return {folder / "selfdoc-viewer",
          (folder / ".." / "lib" / "selfdoc" / "selfdoc-viewer").lexically_normal()};
}

// The --version text: the version, then the stub that build would take without --stub.
std::string VersionText(const std::string& tool_path) {
  std::string text = std::string("selfdoc ") + SELFDOC_VERSION + "\n";
  std::string stub_path = FindStub(tool_path);
  if (stub_path.empty()) {
    text += "viewer stub: none found";
    std::vector<fs::path> candidates = StubCandidates(tool_path);
    for (size_t n = 0; n < candidates.size(); ++n)
      text += (n == 0 ? " (looked for " : " and ") + Escaped(candidates[n].string());
    if (!candidates.empty()) text += ")";
    return text + "; build needs --stub PATH";
  }
  try {
    Bytes stub = ReadStub(stub_path);
    return text + "viewer stub: " + Escaped(stub_path) + " (" + std::to_string(stub.size()) +
           " bytes, DocumentOffset " + std::to_string(stub.size()) + ")";
  } catch (const Error& error) {
    return text + "viewer stub: unusable: " + Escaped(error.what());
  }
}

int Build(const BuildOptions& o, std::ostream& out, std::ostream& err,
          const std::string& tool_path) {
  std::optional<Manifest> manifest;
  if (!o.manifest.empty()) manifest = ParseManifest(ReadWholeFile(o.manifest), o.manifest);
  std::vector<Input> inputs = CollectInputs(o, manifest ? &*manifest : nullptr);
  if (inputs.empty()) throw Error("no input files (give FILE... or a manifest that names them)");
  if (inputs.size() > static_cast<size_t>(kMaxSections))
    throw Error(std::to_string(inputs.size()) +
                " input files; a document holds at most 250 sections");

  // Settings: built-in defaults, then the manifest's [document], then the command line, then
  // the manifest's section of the file.
  DocumentSettings document;
  SectionSettings base;
  if (manifest) {
    if (manifest->title_colors) document.title_colors = *manifest->title_colors;
    if (manifest->backdrop_colors) document.backdrop_colors = *manifest->backdrop_colors;
    if (manifest->backdrop_char) document.backdrop_char = *manifest->backdrop_char;
    if (manifest->document_title)
      document.title = Title(*manifest->document_title, kDocumentTitleCapacity, manifest->path,
                             manifest->document_title_line, "the document title");
    const ManifestSection& d = manifest->defaults;
    if (d.text_colors) base.text_colors = *d.text_colors;
    if (d.status_colors) base.status_colors = *d.status_colors;
    if (d.print_enabled) base.print_enabled = *d.print_enabled ? 1 : 0;
  }
  if (o.title) document.title = Title(*o.title, kDocumentTitleCapacity, kCommandLine, 0, "--title");
  if (!o.title_colors.empty())
    document.title_colors = ColorsOption("--title-colors", o.title_colors);
  if (!o.backdrop_colors.empty())
    document.backdrop_colors = ColorsOption("--backdrop-colors", o.backdrop_colors);
  if (!o.backdrop_char.empty()) {
    std::optional<uint8_t> c = ParseCharacter(o.backdrop_char);
    if (!c)
      throw Error("--backdrop-char: '" + o.backdrop_char +
                  "' is not a number 0 to 255 or one character");
    document.backdrop_char = *c;
  }
  if (!o.text_colors.empty()) base.text_colors = ColorsOption("--text-colors", o.text_colors);
  if (!o.status_colors.empty())
    base.status_colors = ColorsOption("--status-colors", o.status_colors);
  if (!o.print.empty()) {
    std::optional<bool> on = ParseSwitch(o.print);
    if (!on) throw Error("--print: 'on' or 'off', not '" + o.print + "'");
    base.print_enabled = *on ? 1 : 0;
  }

  TextOptions text_options;
  text_options.cp437 = o.cp437;
  text_options.wrap = !o.no_wrap;
  std::vector<Section> sections;
  for (const Input& in : inputs) {
    Section section;
    section.settings = base;
    const ManifestSection* m = in.manifest;
    if (m != nullptr) {
      if (m->text_colors) section.settings.text_colors = *m->text_colors;
      if (m->status_colors) section.settings.status_colors = *m->status_colors;
      if (m->print_enabled) section.settings.print_enabled = *m->print_enabled ? 1 : 0;
    }
    if (in.title) {
      section.settings.title =
          Title(*in.title, kSectionTitleCapacity, kCommandLine, 0, "the section title");
    } else if (m != nullptr && m->title) {
      section.settings.title = Title(*m->title, kSectionTitleCapacity, manifest->path,
                                     m->title_line, "the section title");
    } else {
      section.settings.title = Title(fs::path(in.path).stem().string(), kSectionTitleCapacity,
                                     in.path, 0, "the section title taken from the file name");
    }
    std::vector<SourceLine> lines =
        ReadText(ReadInput(in, manifest ? &*manifest : nullptr), in.path, text_options);
    section.encoded = EncodeSection(lines, in.path);
    sections.push_back(std::move(section));
  }
  if (sections.size() == 1 && (o.title || (manifest && manifest->document_title)))
    err << "selfdoc: warning: a one-section document has no document title; it is not stored\n";

  std::string stub_path = o.stub.empty() ? FindStub(tool_path) : o.stub;
  if (stub_path.empty())
    throw Error("no viewer stub beside the tool or in ../lib/selfdoc; give --stub PATH");
  Bytes stub = ReadStub(stub_path);
  Bytes file = WriteDocument(stub, document, sections);
  std::vector<SourceFile> sources;
  for (const Input& in : inputs)
    sources.push_back({in.path, "an input"});
  if (manifest) sources.push_back({o.manifest, "the manifest"});
  sources.push_back({stub_path, "the viewer stub"});
  WriteOutputFile(o.output, std::string(file.begin(), file.end()), OutputKind::kProgram, sources,
                  out);
  return kExitOk;
}

ParsedDocument Parse(const ReadOptions& o) {
  return ParseDocument(ReadDocumentFile(o.file), o.offset);
}

int Inspect(const ReadOptions& o, std::ostream& out) {
  ParsedDocument d = Parse(o);
  out << "file: " << Escaped(o.file) << " (" << d.file_size << " bytes)\n";
  if (d.offset_stamped || o.offset)
    out << "DocumentOffset: " << d.offset
        << (d.offset_stamped ? " (stamped in the stub)" : " (given)") << "\n";
  if (d.section_count != 0) {
    out << "layout: " << (d.section_count == 1 ? "one section" : "several sections") << "\n";
    out << "SectionCount: " << int{d.section_count} << "\n";
  }
  if (d.readable && d.section_count > 1) {
    out << "TablePosition: " << d.table_position << "\n";
    out << "DocumentTitle: " << Quoted(d.title) << "\n";
    out << "TitleColors: " << ColorsText(d.title_colors) << "\n";
    out << "BackdropColors: " << ColorsText(d.backdrop_colors) << "\n";
    out << "BackdropChar: " << int{d.backdrop_char} << " ("
        << Cp437ToUtf8(std::string(1, static_cast<char>(d.backdrop_char))) << ")\n";
  }
  for (size_t i = 0; i < d.sections.size(); ++i) {
    const ParsedSection& s = d.sections[i];
    out << "section " << i + 1 << ": " << Quoted(s.title) << "\n";
    out << "  lines: " << s.decoded.lines_in_block << "\n";
    out << "  block: position " << s.block_position << ", size " << s.block_size;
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
  ParsedDocument d = Parse(o);
  if (!d.readable)
    throw Error(o.file, 0, 0, d.problems.empty() ? "cannot be read" : d.problems.back());
  // A damaged or cut file gives text that may be wrong or short: only --force takes it.
  std::string damage;
  for (const std::string& p : d.problems)
    damage += (damage.empty() ? "" : "; ") + p;
  if (!damage.empty() && !o.force)
    throw Error(o.file, 0, 0, "is damaged: " + damage + " (--force writes what can be read of it)");
  if (!damage.empty())
    err << "selfdoc: warning: " << Escaped(o.file) << ": is damaged: " << damage
        << "; written as far as it can be read\n";
  if (o.section < 1 || o.section > static_cast<int>(d.sections.size()))
    throw Error(o.file, 0, 0,
                "has no section " + std::to_string(o.section) + " (sections 1 to " +
                    std::to_string(d.sections.size()) + ")");
  const ParsedSection& s = d.sections[static_cast<size_t>(o.section - 1)];
  std::string text;
  for (const std::string& line : s.decoded.lines)
    text += (o.raw ? line : Cp437ToUtf8(line)) + "\n";
  WriteOutputFile(o.output.empty() ? "-" : o.output, text,
                  o.raw ? OutputKind::kRawBytes : OutputKind::kText, {{o.file, "the document"}},
                  out);
  return kExitOk;
}

int Stamp(const std::string& path, const std::string& hashes) {
  Bytes file = ReadDocumentFile(path);
  StampOffset(&file, path);
  // The stub is stamped in place: it is its own output.
  std::ostringstream unused;
  WriteOutputFile(path, std::string(file.begin(), file.end()), OutputKind::kProgram, {}, unused);
  RecordStubHash(path, file, hashes);
  return kExitOk;
}

void AddOffsetOption(CLI::App* sub, ReadOptions* o) {
  sub->add_option("--offset", o->offset,
                  "DocumentOffset to use instead of the one stamped in the stub");
}

}  // namespace

std::string FindStub(const std::string& tool_path) {
  std::error_code ec;
  for (const fs::path& candidate : StubCandidates(tool_path)) {
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return "";
}

int RunSelfdoc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::string& tool_path) {
  CLI::App app("selfdoc builds, inspects, extracts and verifies self-displaying documents.",
               "selfdoc");
  app.set_version_flag(
      "--version", [&tool_path] { return VersionText(tool_path); },
      "Show the version and the viewer stub that build takes by default");
  app.require_subcommand(1);

  BuildOptions build;
  CLI::App* b = app.add_subcommand(
      "build",
      "Build a document file: the viewer stub with the documents appended. One FILE makes a "
      "one-section document; several make a contents menu, one section each. A FILE may be "
      "given as TITLE=FILE; else the section's title is the file name without its extension.");
  b->add_option("-o,--output", build.output, "the document file to write (- for standard output)")
      ->required();
  b->add_option("--stub", build.stub,
                "the viewer stub (default: selfdoc-viewer beside this tool, or "
                "../lib/selfdoc/selfdoc-viewer)");
  b->add_option("--manifest", build.manifest, "an INI file of document and section settings");
  b->add_option("--title", build.title, "the document title (at most 60 characters)");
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
  b->add_option("--print", build.print, "on or off: offer printing and print to disk (default on)");
  b->add_flag("--cp437", build.cp437, "the input files hold code page 437 bytes, not UTF-8");
  b->add_flag("--no-wrap", build.no_wrap, "refuse lines wider than 80 columns instead of wrapping");
  b->add_option("FILE", build.inputs, "text files, one section each, as FILE or TITLE=FILE");
  // An empty value is a mistake (an unset shell variable, say), not "use the default".
  const CLI::Validator not_empty(
      [](std::string& value) { return value.empty() ? std::string("an empty value") : ""; },
      "NOT EMPTY", "not empty");
  for (const char* name :
       {"--output", "--stub", "--manifest", "--title-colors", "--backdrop-colors",
        "--backdrop-char", "--text-colors", "--status-colors", "--print"})
    b->get_option(name)->check(not_empty);

  ReadOptions inspect;
  CLI::App* i = app.add_subcommand("inspect",
                                   "Show a document file's layout, header, sections and checksum.");
  i->add_option("FILE", inspect.file, "the document file")->required();
  AddOffsetOption(i, &inspect);

  ReadOptions extract;
  CLI::App* e =
      app.add_subcommand("extract", "Write a section's text as UTF-8 (or raw code page 437).");
  e->add_option("FILE", extract.file, "the document file")->required();
  e->add_option("--section", extract.section, "the section, from 1 (default 1)");
  e->add_option("-o,--output", extract.output, "the file to write (default: standard output)");
  e->add_flag("--raw", extract.raw, "write the code page 437 bytes as stored");
  e->add_flag("--force", extract.force,
              "write what can be read of a damaged or cut file instead of refusing it");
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

  const auto usage_error = [&err](const std::string& message) {
    err << "selfdoc: " << Escaped(message) << "\n";
    err << "selfdoc: run 'selfdoc --help' (or 'selfdoc COMMAND --help') for the usage\n";
    return kExitUsage;
  };
  // A first word that is no option and no command would only be reported as a missing command.
  const auto is_command = [&app](const std::string& word) {
    for (const CLI::App* sub : app.get_subcommands({}))
      if (sub->get_name() == word) return true;
    return false;
  };
  if (!args.empty() && !args[0].empty() && args[0][0] != '-' && !is_command(args[0]))
    return usage_error("'" + args[0] + "' is not a command (build, inspect, extract, verify)");
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) {
      app.exit(error, out, err);
      return kExitOk;
    }
    return usage_error(error.what());
  }
  if (b->parsed() && build.inputs.empty() && build.manifest.empty())
    return usage_error("build: no input files (give FILE... or a manifest that names them)");

  try {
    if (b->parsed()) return Build(build, out, err, tool_path);
    if (i->parsed()) return Inspect(inspect, out);
    if (e->parsed()) return Extract(extract, out, err);
    if (v->parsed()) return VerifyDocument(verify.file, verify.offset, verify.json, tool_path, out);
    if (p->parsed()) return RunPreview(preview, out, err);
    if (s->parsed()) return Stamp(stamp_path, stamp_hashes);
  } catch (const Error& error) {
    // Every message is escaped whole as it is printed: names, titles and values from outside
    // reach the terminal only as visible escapes.
    err << "selfdoc: " << Escaped(error.what()) << "\n";
    return kExitError;
  } catch (const std::exception& error) {
    err << "selfdoc: " << Escaped(error.what()) << "\n";
    return kExitError;
  }
  return kExitUsage;
}

}  // namespace authoring
