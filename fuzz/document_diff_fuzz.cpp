// fuzz/document_diff_fuzz.cpp - the tool's reading of a document against the viewer's own.
//
// The same bytes go through the tool's ParseDocument and through the viewer's OpenDocument,
// MakeSectionCurrent, ReadSectionBlock and DecodeSection on the headless backend. The two must
// agree: both open the file or both refuse it, and an opened file gives the same document title
// and colours and, section by section, the same title, settings and decoded lines. The tool's
// verify and extract are only as good as this agreement: they say what the viewer will show.
//
// The first input byte chooses DocumentOffset as in document_fuzz (1024 for most values); the
// rest is the document, behind a stand-in stub of 1024 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "authoring/container.hpp"
#include "decode/decoder.hpp"
#include "decode/line_table.hpp"
#include "fuzz/fuzz_file.hpp"
#include "platform/files.hpp"
#include "platform/headless/headless.hpp"
#include "startup/document.hpp"

namespace {

constexpr size_t kStubSize = 1024;
constexpr uint32_t kOffsets[8] = {kStubSize, kStubSize, kStubSize,       kStubSize,
                                  0,         1,         kStubSize + 100, 0xFFFFFFFFu};

// What a reader makes of a document: everything the viewer shows of it.
struct Seen {
  bool opens = false;
  int sections = 0;
  std::string title;
  std::vector<int> document_colors;  // title fg bg, backdrop fg bg, backdrop char
  std::vector<std::string> titles;
  std::vector<std::vector<int>> settings;  // print flag, text fg bg, status fg bg
  std::vector<std::vector<std::string>> lines;
};

std::string Str(platform::TextView v) {
  return std::string(reinterpret_cast<const char*>(v.chars), static_cast<size_t>(v.length));
}

std::vector<std::string> DecodedLines() {
  decode::AllocateLineTable();
  decode::DecodeSection(startup::SectionBlock(), startup::BlockLength, startup::CurrentSymbols());
  std::vector<std::string> lines;
  for (int k = 1; k <= decode::LineCount; ++k)
    lines.push_back(Str(decode::Line(k)));
  decode::ReleaseLineTable();
  startup::ReleaseSectionBlock();
  return lines;
}

void TakeCurrentSection(Seen* seen) {
  seen->titles.push_back(Str(startup::SectionTitle(startup::CurrentSection())));
  seen->settings.push_back({startup::PrintEnabled != 0, startup::TextColors.fg,
                            startup::TextColors.bg, startup::StatusColors.fg,
                            startup::StatusColors.bg});
  seen->lines.push_back(DecodedLines());
  startup::ReleaseCurrentSection();
}

Seen ViewerReads(const std::string& path, uint32_t offset) {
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
  } else {
    std::fprintf(stderr, "fuzz: the viewer ended with %d: %s\n", code,
                 headless::ErrorOutput().c_str());
    fuzz::Broken("the viewer failed on a readable file");
  }
  return seen;
}

Seen ToolReads(const authoring::Bytes& file, uint32_t offset) {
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

// Names the first thing the two readers disagree on.
const char* Difference(const Seen& viewer, const Seen& tool) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFile file("selfdoc-diff-fuzz");
  if (size < 1) return 0;
  const uint32_t offset = kOffsets[(data[0] >> 4) & 7];
  authoring::Bytes bytes(kStubSize, 0x90);
  bytes.insert(bytes.end(), data + 1, data + size);
  if (!file.Write(bytes.data(), bytes.size())) return 0;

  const Seen viewer = ViewerReads(file.Path(), offset);
  const Seen tool = ToolReads(bytes, offset);
  if (const char* what = Difference(viewer, tool)) {
    std::fprintf(stderr, "fuzz: DocumentOffset %u: the readers differ in %s\n", offset, what);
    fuzz::Broken("the tool and the viewer read the document differently");
  }
  return 0;
}
