// tests/dos/dos_frames_main.cpp - the DOS test build's screens, made by the headless backend.
//
// Runs a document file through the core as the DOS test stub does, with the same key file and
// writing the same frames file (docs/dos-testing.md), so that a test can compare the two byte
// for byte. Usage: dos_frames [--mono] [--short-memory] DOCUMENT KEYS FRAMES (--mono: a
// monochrome display, as DOSBox's Hercules machine; --short-memory: less free memory than the
// program needs); the exit code is printed on standard output. Files written by print
// to disk land in the current directory, as in DOSBox's C:.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/document.hpp"
#include "document/document_offset.hpp"
#include "kit/screen.hpp"
#include "menu/pick_list.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "startup/run_sequence.hpp"

namespace {

// The exit code of the DOS test build when its key file runs out.
constexpr int kScriptEndExit = 254;

std::vector<uint8_t> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The DocumentOffset stamped into the document's stub: the four bytes behind the marker.
bool StampedOffset(const std::vector<uint8_t>& file, uint32_t* offset) {
  const uint8_t* marker = format::kDocumentOffsetMarker;
  for (size_t i = 0; i + 20 <= file.size(); ++i) {
    if (std::memcmp(file.data() + i, marker, 16) != 0) continue;
    *offset = uint32_t{file[i + 16]} | uint32_t{file[i + 17]} << 8 | uint32_t{file[i + 18]} << 16 |
              uint32_t{file[i + 19]} << 24;
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool mono = false;
  bool short_memory = false;
  for (; argc > 1 && argv[1][0] == '-'; --argc, ++argv) {
    if (std::strcmp(argv[1], "--mono") == 0) mono = true;
    if (std::strcmp(argv[1], "--short-memory") == 0) short_memory = true;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: dos_frames [--mono] [--short-memory] DOCUMENT KEYS FRAMES\n");
    return 2;
  }
  uint32_t offset = 0;
  if (!StampedOffset(ReadAll(argv[1]), &offset)) {
    std::fprintf(stderr, "dos_frames: %s: no DocumentOffset stamp\n", argv[1]);
    return 2;
  }
  const std::vector<uint8_t> keys = ReadAll(argv[2]);
  std::FILE* frames = std::fopen(argv[3], "wb");
  if (frames == nullptr) {
    std::perror(argv[3]);
    return 2;
  }

  headless::Reset();
  headless::SetProgramPath(argv[1]);
  // DOSBox has no printer on LPT1.
  headless::SetPrinterReady(false);
  headless::SetColorDisplay(!mono);
  if (short_memory) headless::SetLargestFreeBlock(8000);
  for (size_t i = 0; i + 1 < keys.size(); i += 2) {
    if (keys[i] == 1)
      headless::PushChar(keys[i + 1]);
    else
      headless::PushKey(keys[i + 1]);
  }
  headless::SetWaitHook([frames] {
    uint8_t frame[4004];
    for (int row = 1; row <= platform::kRows; ++row) {
      for (int column = 1; column <= platform::kColumns; ++column) {
        const int at = ((row - 1) * platform::kColumns + column - 1) * 2;
        frame[at] = platform::CellAt(column, row).ch;
        frame[at + 1] = platform::CellAt(column, row).attr;
      }
    }
    const platform::CursorState& cursor = platform::Cursor();
    frame[4000] = static_cast<uint8_t>(cursor.column);
    frame[4001] = static_cast<uint8_t>(cursor.row);
    frame[4002] = cursor.shape == platform::CursorShape::kHidden ? 0 : 1;
    frame[4003] = 0;
    std::fwrite(frame, 1, sizeof frame, frames);
  });
  int code = headless::RunProgram([offset] {
    menu::ResetPickListSettings();
    startup::DocumentOffset = offset;
    startup::RunSequence();
    platform::ExitProgram(0);
  });
  std::fclose(frames);
  if (code == headless::kScriptExhausted) code = kScriptEndExit;
  std::printf("%d\n", code);
  return 0;
}
