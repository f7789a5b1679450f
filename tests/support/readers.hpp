// tests/support/readers.hpp - what the viewer's reader and the tool's parser each make of one
// document file, to hold the two to each other (a unit test and the differential fuzz target).
//
// Header-only, so that the fuzz build, which builds no tests, can take it as well.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "authoring/container.hpp"
#include "decode/decoder.hpp"
#include "decode/line_table.hpp"
#include "document/document.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"

namespace test_support {

// What a reader makes of a document: everything the viewer shows of it. The tool's verify and
// extract are only as good as the agreement of the two readings.
struct Seen {
  bool opens = false;
  int sections = 0;
  std::string title;
  std::vector<int> document_colors;  // title fg bg, backdrop fg bg, backdrop char
  std::vector<std::string> titles;
  std::vector<std::vector<int>> settings;  // print flag, text fg bg, status fg bg
  std::vector<std::vector<std::string>> lines;
};

inline std::string Str(platform::TextView v) {
  return std::string(reinterpret_cast<const char*>(v.chars), static_cast<size_t>(v.length));
}

inline std::vector<std::string> DecodedLines() {
  decode::AllocateLineTable();
  startup::DecodeSectionBlock();
  std::vector<std::string> lines;
  for (int k = 1; k <= decode::LineCount; ++k)
    lines.push_back(Str(decode::Line(k)));
  decode::ReleaseLineTable();
  startup::ReleaseSectionBlock();
  return lines;
}

inline void TakeCurrentSection(Seen* seen) {
  seen->titles.push_back(Str(startup::SectionTitle(startup::CurrentSection())));
  seen->settings.push_back({startup::PrintEnabled != 0, startup::TextColors.fg,
                            startup::TextColors.bg, startup::StatusColors.fg,
                            startup::StatusColors.bg});
  seen->lines.push_back(DecodedLines());
  startup::ReleaseCurrentSection();
}

// The viewer's reading of the file at path, run on the headless backend: OpenDocument, then
// every section made current, read and decoded as the contents screen does. A refusal (exit
// 200 or 201) gives a Seen that does not open; the run's exit code goes to *code_out.
inline Seen ViewerReads(const std::string& path, uint32_t offset, int* code_out) {
  Seen seen;
  headless::Reset();
  headless::SetProgramPath(path);
  startup::DocumentOffset = offset;
  const int code = headless::RunProgram([&] {
    startup::OpenDocument();
    seen.sections = startup::SectionCount;
    if (startup::SectionCount == 1) {
      TakeCurrentSection(&seen);
    } else {
      seen.title = Str(startup::DocumentTitle);
      seen.document_colors = {startup::TitleColors.fg, startup::TitleColors.bg,
                              startup::BackdropColors.fg, startup::BackdropColors.bg,
                              startup::BackdropChar};
      for (int i = 1; i <= startup::SectionCount; ++i) {
        startup::MakeSectionCurrent(i);
        startup::ReadSectionBlock();
        TakeCurrentSection(&seen);
      }
    }
    startup::CloseDocument();
  });
  if (startup::ProgramFile.handle >= 0) platform::CloseFile(&startup::ProgramFile);
  if (code == 0) {
    seen.opens = true;
  } else if (code == startup::kShortReadExit || code == startup::kDamagedDocumentExit) {
    seen = Seen();
  }
  *code_out = code;
  return seen;
}

// The tool's reading of the same bytes.
inline Seen ToolReads(const authoring::Bytes& file, uint32_t offset) {
  const authoring::ParsedDocument d = authoring::ParseDocument(file, offset);
  Seen seen;
  if (!d.opens) return seen;
  seen.opens = true;
  seen.sections = d.section_count;
  if (d.section_count > 1) {
    seen.title = d.title;
    seen.document_colors = {d.title_colors.fg, d.title_colors.bg, d.backdrop_colors.fg,
                            d.backdrop_colors.bg, d.backdrop_char};
  }
  for (const authoring::ParsedSection& s : d.sections) {
    seen.titles.push_back(s.title);
    seen.settings.push_back({s.print_enabled != 0, s.text_colors.fg, s.text_colors.bg,
                             s.status_colors.fg, s.status_colors.bg});
    seen.lines.push_back(s.decoded.lines);
  }
  return seen;
}

// Names the first thing the two readers disagree on; null when they agree.
inline const char* Difference(const Seen& viewer, const Seen& tool) {
  if (viewer.opens != tool.opens)
    return viewer.opens ? "only the viewer opens the file" : "only the tool opens the file";
  if (viewer.sections != tool.sections) return "the section count";
  if (viewer.title != tool.title) return "the document title";
  if (viewer.document_colors != tool.document_colors) return "the document's colours";
  if (viewer.titles != tool.titles) return "a section title";
  if (viewer.settings != tool.settings) return "a section's settings";
  if (viewer.lines.size() != tool.lines.size()) return "the number of sections read";
  for (size_t i = 0; i < viewer.lines.size(); ++i)
    if (viewer.lines[i] != tool.lines[i]) return "a section's lines";
  return nullptr;
}

}  // namespace test_support
