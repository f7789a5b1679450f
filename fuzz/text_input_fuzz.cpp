// fuzz/text_input_fuzz.cpp - arbitrary text through the tool's input path, and what it stores
// back through the viewer's decoder.
//
// The first byte holds the options (bit 0: code page 437 input, bit 1: wrapping off); the rest
// is the text. Properties: ReadText and EncodeSection refuse (authoring::Error) or give lines
// of at most 80 columns without the line end 234; the block fits its limits; and both the
// tool's decoder and the viewer's DecodeSection give back exactly the lines stored, also from
// a whole document file that WriteDocument made and ParseDocument read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/container.hpp"
#include "authoring/cp437_text.hpp"
#include "authoring/encoder.hpp"
#include "authoring/error.hpp"
#include "authoring/text_input.hpp"
#include "decode/decoder.hpp"
#include "decode/line_table.hpp"
#include "fuzz/fuzz_file.hpp"

namespace {

void CheckLines(const std::vector<authoring::SourceLine>& lines) {
  int last = 0;
  for (const authoring::SourceLine& line : lines) {
    if (line.text.size() > static_cast<size_t>(authoring::kScreenColumns))
      fuzz::Broken("a line wider than 80 columns");
    if (line.text.find(static_cast<char>(format::kEndOfLine)) != std::string::npos)
      fuzz::Broken("a line holds the line end 234");
    if (line.line < last) fuzz::Broken("input line numbers go backwards");
    last = line.line;
  }
}

void CheckViewerDecodes(const authoring::EncodedSection& section,
                        const std::vector<authoring::SourceLine>& lines) {
  decode::AllocateLineTable();
  decode::DecodeSection(section.block.data(), static_cast<uint16_t>(section.block.size()),
                        section.symbols.data());
  if (decode::LineCount != static_cast<int>(lines.size()))
    fuzz::Broken("the viewer decodes another number of lines");
  for (int k = 1; k <= decode::LineCount; ++k) {
    const platform::TextView got = decode::Line(k);
    const std::string& want = lines[static_cast<size_t>(k - 1)].text;
    if (std::string(reinterpret_cast<const char*>(got.chars), static_cast<size_t>(got.length)) !=
        want)
      fuzz::Broken("the viewer decodes another line than was stored");
  }
  decode::ReleaseLineTable();
}

void CheckDocument(const authoring::EncodedSection& encoded,
                   const std::vector<authoring::SourceLine>& lines) {
  // A stub stand-in long enough for the self-check's two blocks.
  const authoring::Bytes stub(1100, 0x90);
  authoring::Section section;
  section.settings.title = "fuzz";
  section.encoded = encoded;
  const authoring::Bytes file = authoring::WriteDocument(stub, {}, {section, section});
  const authoring::ParsedDocument d = authoring::ParseDocument(file, uint32_t{1100});
  if (!d.readable || !d.problems.empty()) fuzz::Broken("a written document does not read back");
  for (const authoring::ParsedSection& s : d.sections) {
    if (s.decoded.lines.size() != lines.size()) fuzz::Broken("the document lost lines");
    for (size_t i = 0; i < lines.size(); ++i)
      if (s.decoded.lines[i] != lines[i].text) fuzz::Broken("the document changed a line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  authoring::TextOptions options;
  options.cp437 = (data[0] & 1) != 0;
  options.wrap = (data[0] & 2) == 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // The title path: what converts must come back unchanged.
  std::string cp437;
  if (authoring::Utf8ToCp437(text, &cp437) && authoring::Cp437ToUtf8(cp437) != text)
    fuzz::Broken("a UTF-8 title does not survive code page 437");

  std::vector<authoring::SourceLine> lines;
  authoring::EncodedSection encoded;
  try {
    lines = authoring::ReadText(text, "fuzz.txt", options);
    CheckLines(lines);
    encoded = authoring::EncodeSection(lines, "fuzz.txt");
  } catch (const authoring::Error&) {
    return 0;
  }
  if (encoded.block.size() > format::kSectionBlockSize) fuzz::Broken("a block over 50000 bytes");
  if (lines.size() > static_cast<size_t>(format::kMaxLines)) fuzz::Broken("over 790 lines");

  const authoring::DecodedSection decoded =
      authoring::DecodeBlock(encoded.block.data(), encoded.block.size(), encoded.symbols);
  if (decoded.lines.size() != lines.size() || decoded.unfinished)
    fuzz::Broken("the tool decodes another number of lines");
  for (size_t i = 0; i < lines.size(); ++i)
    if (decoded.lines[i] != lines[i].text) fuzz::Broken("the tool decodes another line");
  CheckViewerDecodes(encoded, lines);
  CheckDocument(encoded, lines);
  return 0;
}
