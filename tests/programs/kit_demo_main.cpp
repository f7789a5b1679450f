// tests/programs/kit_demo_main.cpp - a known screen drawn with the window kit on the terminal
// backend, for the end-to-end test in tmux.
//
// Without an argument the first key ends it. With a file name it appends every KeyCode it gets
// to that file, one decimal number a line, and ends on "q"; on row 24 it shows the last code.
// With --abort the first key crashes it (SIGABRT), to show that even then the terminal comes back.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/console.hpp"
#include "kit/kit.hpp"
#include "kit/strings.hpp"
#include "platform/platform.hpp"

namespace {

using platform::TextView;

void DrawScreen() {
  platform::FillArea(1, 1, 80, 25, 7, 1, ' ');
  platform::WriteAt(1, 1, 15, 1, "Kit demo");

  platform::OpenWindow(3, 3, 38, 9, 14, 1, platform::kFrameDouble);
  platform::WriteAt(5, 4, 14, 1, "Double frame, yellow on blue");
  platform::WriteAt(5, 6, 15, 4, "Red band");

  platform::OpenWindow(42, 3, 77, 9, 10, 0, platform::kFrameSingle);
  platform::WriteAt(44, 4, 10, 0, "Single frame, green on black");

  // The control bytes as glyphs, byte 0 as a blank between two bars.
  static const uint8_t kControls[] = {1, 2, 3, 4, 5, 6, 16, 17, 18, 24, 25, 26, 27, 30, 31, 127};
  platform::WriteAt(5, 12, 15, 0, TextView(kControls, sizeof kControls));
  static const uint8_t kBlank[] = {179, 0, 179};
  platform::WriteAt(5, 13, 15, 0, TextView(kBlank, sizeof kBlank));
  // Shades, blocks and letters of the upper half.
  static const uint8_t kHigh[] = {176, 177, 178, 219, 32, 130, 129, 225, 227, 156, 251};
  platform::WriteAt(5, 14, 12, 0, TextView(kHigh, sizeof kHigh));
  platform::WriteAt(5, 15, 0, 7, "Black on light grey");

  platform::WriteCentered(1, 80, 25, 0, 3, "Press a key");
  platform::CursorOff();
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetUpConsole();
  platform::SetUpKit();
  DrawScreen();
  if (argc > 1 && std::strcmp(argv[1], "--abort") == 0) {
    platform::GetKey();
    std::abort();
  }
  std::FILE* log = argc > 1 ? std::fopen(argv[1], "a") : nullptr;
  if (argc > 1 && log == nullptr) platform::FailProgram(1, argv[1], "cannot open the key log");
  for (;;) {
    platform::KeyCode code = platform::GetKey();
    if (log == nullptr) break;
    std::fprintf(log, "%d\n", code);
    std::fflush(log);
    platform::String text = platform::PadLeft(platform::IntToText(code), 3, ' ');
    platform::WriteAt(1, 24, 15, 1, text);
    if (code == 'q') break;
  }
  if (log != nullptr) std::fclose(log);
  platform::NormalVideo();
  platform::ClearScreen();
  platform::CursorOn();
  platform::ExitProgram(0);
}
