// fuzz/document_fuzz.cpp - arbitrary files through the viewer's own reading and decoding.
//
// The first input byte chooses how the rest is run; the rest is the document, which is put
// behind a stand-in stub of 1024 bytes (so that the file is long enough for the self-check
// and the document's positions count from the start of the file, as in a real one):
//   bit 0    off: OpenDocument, then every section made current, read and decoded, as the
//            contents screen does; on: the checksum trailer is made to hold and the whole run
//            sequence runs (self-check, contents menu, viewer) on a script of keys
//   bits 1-3 which script of keys (the run sequence only)
//   bits 4-6 DocumentOffset: 1024 for most values, else one of a few that test its bounds
// Properties: no out-of-bounds access or undefined behaviour (the sanitizers), LineCount and the
// stored lines within the LineTable's limits, and the program ends on Esc, Enter and Q.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/decoder.hpp"
#include "decode/line_table.hpp"
#include "document/document.hpp"
#include "format/format.hpp"
#include "fuzz/fuzz_file.hpp"
#include "kit/kit.hpp"
#include "menu/pick_list.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "startup/run_sequence.hpp"

namespace {

namespace key = platform::key;

constexpr size_t kStubSize = 1024;
constexpr uint32_t kOffsets[8] = {kStubSize, kStubSize, kStubSize,       kStubSize,
                                  0,         1,         kStubSize + 100, 0xFFFFFFFFu};

void CheckLineTable() {
  if (decode::LineCount < 0 || decode::LineCount > format::kMaxLines)
    fuzz::Broken("LineCount outside 0 to 790");
  for (int k = 1; k <= decode::LineCount; ++k)
    if (decode::Line(k).length > format::kStoredLineLength)
      fuzz::Broken("a stored line longer than 81");
}

void DecodeCurrent() {
  if (startup::BlockLength > startup::BlockSize || startup::BlockSize > format::kSectionBlockSize)
    fuzz::Broken("BlockLength beyond BlockSize, or BlockSize beyond the block buffer");
  decode::AllocateLineTable();
  static uint8_t block[format::kSectionBlockSize];
  startup::CopySectionBlock(0, block, startup::BlockLength);
  decode::DecodeSection(block, startup::BlockLength, startup::CurrentSymbols());
  CheckLineTable();
  decode::ReleaseLineTable();
  startup::ReleaseSectionBlock();
}

// What the run sequence and the contents screen do with a document, without the screens.
void ReadEverySection() {
  startup::OpenDocument();
  if (startup::SectionCount == 1) {
    DecodeCurrent();
    startup::ReleaseCurrentSection();
  } else {
    for (int i = 1; i <= startup::SectionCount; ++i) {
      startup::MakeSectionCurrent(i);
      startup::ReadSectionBlock();
      DecodeCurrent();
      startup::ReleaseCurrentSection();
    }
  }
  startup::CloseDocument();
}

void FixChecksum(std::vector<uint8_t>* file) {
  if (file->size() >= format::kLastBlockFromEnd) format::StoreChecksum(file->data(), file->size());
}

void PushScript(int which) {
  using Keys = std::vector<platform::KeyCode>;
  switch (which) {
    case 0:
      headless::PushKeys({key::kEnd, key::kPgUp, key::kUp, key::kDown, key::kPgDn, key::kHome,
                          key::kMouseUp, key::kMouseDown, 'q'});
      break;
    case 1:
      headless::PushKey('f');
      headless::TypeLine("e");
      headless::PushKeys({'n', 'n', 'N', 'q'});
      break;
    case 2:
      headless::PushKey('g');
      headless::TypeLine("791");
      headless::PushKey('g');
      headless::TypeLine("-3");
      headless::PushKey('q');
      break;
    case 3:
      headless::PushKeys({'m', 'p', key::kAltP, 'm', 'q'});
      break;
    case 4:
      headless::PushKeys({key::kF1, key::kEsc, '?', 'q', 'q'});
      break;
    case 5:
      headless::PushKeys(Keys{key::kEnd, key::kEnter, key::kEnd, key::kPgUp, 'q'});
      break;
    case 6:
      headless::PushKeys(
          {key::kDown, key::kDown, key::kEnter, key::kEnd, 'q', key::kPgDn, key::kEnter, 'q'});
      break;
    default:
      headless::PushKeys({' ', 'Z', 'a', key::kLeftButton, key::kPgDn, key::kRightButton});
      break;
  }
  // Whatever is open by then, these close it and end the program.
  for (int i = 0; i < 20; ++i)
    headless::PushKeys({key::kEsc, key::kEnter, 'q'});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFile file("selfdoc-document-fuzz");
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  std::vector<uint8_t> bytes(kStubSize, 0x90);
  bytes.insert(bytes.end(), data + 1, data + size);
  const bool whole_run = (mode & 1) != 0;
  if (whole_run) FixChecksum(&bytes);
  if (!file.Write(bytes.data(), bytes.size())) return 0;

  headless::Reset();
  menu::ResetPickListSettings();
  headless::SetProgramPath(file.Path());
  headless::SetPrinterReady(true);
  startup::DocumentOffset = kOffsets[(mode >> 4) & 7];
  int code = 0;
  if (whole_run) {
    PushScript((mode >> 1) & 7);
    code = headless::RunProgram([] { startup::RunSequence(); });
  } else {
    code = headless::RunProgram(ReadEverySection);
  }
  if (startup::ProgramFile.handle >= 0) platform::CloseFile(&startup::ProgramFile);
  if (code == headless::kScriptExhausted) fuzz::Broken("the program did not end on Esc, Enter, Q");
  if (decode::LineTableAllocated()) fuzz::Broken("the LineTable outlived the run");
  return 0;
}
