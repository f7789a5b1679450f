// authoring/extract_all.cpp - a document taken apart into texts and a manifest.
//
// The manifest sets every setting the document stores, even where it equals the default, and
// turns splitting off: each extracted text is one section's lines, which fit a section as
// they stand, so the rebuild encodes the same lines into the same blocks.
#include "authoring/extract_all.hpp"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "authoring/colors.hpp"
#include "authoring/container.hpp"
#include "authoring/cp437_text.hpp"
#include "authoring/error.hpp"
#include "authoring/files.hpp"
#include "authoring/output_file.hpp"

namespace authoring {

namespace {

std::string Pair(Colors c) {
  return std::to_string(c.fg) + "," + std::to_string(c.bg);
}

std::string SectionFile(size_t n) {
  char name[48];
  std::snprintf(name, sizeof name, "section-%03zu.txt", n);
  return name;
}

// Through the tool's one writer: never over the document itself, nor through a link elsewhere
// than where it leads.
void WriteText(const std::string& path, const std::string& text, const std::string& document) {
  std::ostringstream unused;
  WriteOutputFile(path, text, OutputKind::kText, {{document, "the document"}}, unused);
}

}  // namespace

void ExtractAll(const std::string& file, std::optional<uint32_t> offset, const std::string& dir) {
  ParsedDocument d = ParseDocument(ReadDocumentFile(file), offset);
  if (!d.readable)
    throw Error(file, 0, 0, d.problems.empty() ? "cannot be read" : d.problems.back());
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw Error(dir, 0, 0, "cannot be made: " + ec.message());
  const std::filesystem::path folder(dir);

  std::string manifest =
      "; Written by selfdoc extract --all. Build the same document again with\n"
      "; the stub it was built with:\n"
      ";   selfdoc build --stub STUB --manifest " +
      std::string(kExtractedManifest) + " -o FILE\n[document]\n";
  if (d.sections.size() > 1) {
    manifest += "title = " + Cp437ToUtf8(d.title) + "\n";
    manifest += "title-colors = " + Pair(d.title_colors) + "\n";
    manifest += "backdrop-colors = " + Pair(d.backdrop_colors) + "\n";
    manifest += "backdrop-char = " + std::to_string(d.backdrop_char) + "\n";
  }
  manifest += "split = off\n";
  for (size_t i = 0; i < d.sections.size(); ++i) {
    const ParsedSection& s = d.sections[i];
    std::string text;
    for (const std::string& line : s.decoded.lines)
      text += Cp437ToUtf8(line) + "\n";
    const std::string name = SectionFile(i + 1);
    WriteText((folder / name).string(), text, file);
    manifest += "\n[" + name + "]\n";
    manifest += "title = " + Cp437ToUtf8(s.title) + "\n";
    manifest += "text-colors = " + Pair(s.text_colors) + "\n";
    manifest += "status-colors = " + Pair(s.status_colors) + "\n";
    manifest += std::string("print = ") + (s.print_enabled != 0 ? "on" : "off") + "\n";
  }
  WriteText((folder / kExtractedManifest).string(), manifest, file);
}

}  // namespace authoring
