// fuzz/document_tool_fuzz.cpp - arbitrary files through the tool's inspect, verify and extract.
//
// Properties: ParseDocument and the commands neither crash nor read out of bounds; a file
// called readable holds every section it counts, each decoded within the viewer's limits;
// inspect and verify print text only (no control byte of the file reaches the terminal), and
// the commands end with the tool's own exit codes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/cli.hpp"
#include "authoring/container.hpp"
#include "fuzz/fuzz_file.hpp"

namespace {

void CheckParsed(const authoring::ParsedDocument& d) {
  if (!d.readable) return;
  if (d.sections.size() != d.section_count) fuzz::Broken("a readable file lost sections");
  for (const authoring::ParsedSection& s : d.sections) {
    if (s.block.size() > s.block_size) fuzz::Broken("a block longer than its size");
    if (s.decoded.lines.size() > static_cast<size_t>(format::kMaxLines))
      fuzz::Broken("more than 790 lines kept");
    for (const std::string& line : s.decoded.lines)
      if (line.size() > static_cast<size_t>(format::kStoredLineLength))
        fuzz::Broken("a kept line longer than 81");
  }
}

void CheckPrintable(const std::string& text, const char* command) {
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\n') || c == 0x7F) {
      std::fprintf(stderr, "fuzz: %s printed the byte %u\n", command, c);
      fuzz::Broken("a control byte reached the output");
    }
}

int Run(const std::vector<std::string>& args, std::string* out_text) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = authoring::RunSelfdoc(args, out, err, "/nonexistent/selfdoc");
  if (code != authoring::kExitOk && code != authoring::kExitError)
    fuzz::Broken("a command ended with neither 0 nor 1");
  *out_text = out.str();
  CheckPrintable(err.str(), args[0].c_str());
  return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFile file("selfdoc-inspect-fuzz");
  const authoring::Bytes bytes(data, data + size);
  CheckParsed(authoring::ParseDocument(bytes, uint32_t{0}));
  CheckParsed(authoring::ParseDocument(bytes, std::nullopt));
  if (!file.Write(data, size)) return 0;

  std::string out;
  Run({"inspect", "--offset", "0", file.Path()}, &out);
  CheckPrintable(out, "inspect");
  Run({"inspect", file.Path()}, &out);
  CheckPrintable(out, "inspect");
  Run({"verify", "--offset", "0", file.Path()}, &out);
  CheckPrintable(out, "verify");
  Run({"verify", "--json", file.Path()}, &out);
  CheckPrintable(out, "verify --json");
  // extract writes the section's own glyphs; it must only not fail in another way.
  Run({"extract", "--offset", "0", "--section", "2", file.Path()}, &out);
  return 0;
}
