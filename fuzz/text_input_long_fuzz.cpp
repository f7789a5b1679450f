// fuzz/text_input_long_fuzz.cpp - long texts through the tool's input path, under a memory
// limit (scripts/fuzz.sh gives this target a small -rss_limit_mb).
//
// The first two bytes say how often the rest is repeated (up to 65536 times, the text capped
// at 24 MiB), so that a short input stands for megabytes of line ends, tabs, blanks, combining
// marks or characters code page 437 lacks. The third byte holds the options (bit 0: code page
// 437 input, bit 1: wrapping off, bit 2: windows-1252). Properties: reading keeps no more
// lines than the build's limit for 250 sections and stops at the first beyond it; every kept
// line has at most 80 columns; and memory stays within the limit, whatever the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "authoring/container.hpp"
#include "authoring/encoder.hpp"
#include "authoring/error.hpp"
#include "authoring/text_input.hpp"
#include "fuzz/fuzz_file.hpp"

namespace {

constexpr size_t kMaxText = 24u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t repeat = (size_t{data[0]} << 8 | data[1]) + 1;
  authoring::TextOptions options;
  options.cp437 = (data[2] & 1) != 0;
  options.wrap = (data[2] & 2) == 0;
  if ((data[2] & 4) != 0) options.encoding = "windows-1252";
  options.max_lines = static_cast<size_t>(format::kMaxSections) * format::kMaxLines;
  const std::string unit(reinterpret_cast<const char*>(data + 3), size - 3);
  std::string text;
  for (size_t i = 0; i < repeat && text.size() + unit.size() <= kMaxText; ++i)
    text += unit;

  authoring::TextResult result;
  try {
    result = authoring::ReadSectionText(text, "fuzz.txt", options);
  } catch (const authoring::Error&) {
    return 0;
  }
  if (result.lines.size() > options.max_lines) fuzz::Broken("more lines kept than the limit");
  if (result.cut && result.lines.size() != options.max_lines)
    fuzz::Broken("reading stopped before the limit was reached");
  for (const authoring::SourceLine& line : result.lines)
    if (line.text.size() > static_cast<size_t>(authoring::kScreenColumns))
      fuzz::Broken("a line wider than 80 columns");
  if (result.replacements.size() > authoring::kListedReplacements)
    fuzz::Broken("more replacements listed than the list holds");
  return 0;
}
