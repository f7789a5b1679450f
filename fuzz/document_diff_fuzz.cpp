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

#include "authoring/container.hpp"
#include "document/document.hpp"
#include "fuzz/fuzz_file.hpp"
#include "platform/headless/headless.hpp"
#include "tests/support/readers.hpp"

namespace {

constexpr size_t kStubSize = 1024;
constexpr uint32_t kOffsets[8] = {kStubSize, kStubSize, kStubSize,       kStubSize,
                                  0,         1,         kStubSize + 100, 0xFFFFFFFFu};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFile file("selfdoc-diff-fuzz");
  if (size < 1) return 0;
  const uint32_t offset = kOffsets[(data[0] >> 4) & 7];
  authoring::Bytes bytes(kStubSize, 0x90);
  bytes.insert(bytes.end(), data + 1, data + size);
  if (!file.Write(bytes.data(), bytes.size())) return 0;

  int code = 0;
  const test_support::Seen viewer = test_support::ViewerReads(file.Path(), offset, &code);
  if (code != 0 && !(code == startup::kShortReadExit || code == startup::kDamagedDocumentExit)) {
    std::fprintf(stderr, "fuzz: the viewer ended with %d: %s\n", code,
                 headless::ErrorOutput().c_str());
    fuzz::Broken("the viewer failed on a readable file");
  }
  const test_support::Seen tool = test_support::ToolReads(bytes, offset);
  if (const char* what = test_support::Difference(viewer, tool)) {
    std::fprintf(stderr, "fuzz: DocumentOffset %u: the readers differ in %s\n", offset, what);
    fuzz::Broken("the tool and the viewer read the document differently");
  }
  return 0;
}
