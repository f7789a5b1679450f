// platform/dos/video.cpp - the text screen through the BIOS (int 10h) and the video buffer.
//
// The core's cells have the layout of the video buffer (character, attribute), so showing
// them is one copy of 4000 bytes to B800 (colour) or B000 (monochrome); the cursor is placed
// and shaped through the BIOS.
#include "kit/kit.hpp"
#include "kit/screen.hpp"
#include "platform/dos/bios.hpp"
#include "platform/dos/dos.hpp"
#include "platform/platform.hpp"

namespace {

constexpr uint8_t kMonochromeMode = 7;
constexpr uint8_t kColorTextMode = 3;
// The cursor's scan lines: bit 5 of the start line hides it.
constexpr uint16_t kHiddenCursor = 0x2000;
constexpr uint16_t kColorUnderline = 0x0607;
constexpr uint16_t kMonoUnderline = 0x0B0C;

// Only a screen the program took over is given back: the text paths (--version, --help, an
// unknown option, output to a file) never start it, and the display stays as they found it.
bool started_ = false;
bool color_ = true;
uint16_t segment_ = 0xB800;
uint16_t start_shape_ = kColorUnderline;

dos::Regs Video(uint32_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
  dos::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  dos::Interrupt<0x10>(r);
  return r;
}

}  // namespace

namespace dos {

uint16_t VideoSegment() {
  return segment_;
}

void ShowScreen() {
  static_assert(sizeof(platform::Cell) == 2, "a cell is a character and an attribute");
  CopyToSegment(segment_, 0, &platform::CellAt(1, 1), platform::kColumns * platform::kRows * 2);
  const platform::CursorState& cursor = platform::Cursor();
  Video(0x0200, 0, 0, static_cast<uint32_t>((cursor.row - 1) << 8 | (cursor.column - 1)));
  const bool hidden = cursor.shape == platform::CursorShape::kHidden;
  Video(0x0100, 0, hidden ? kHiddenCursor : (color_ ? kColorUnderline : kMonoUnderline));
}

bool ScreenStarted() {
  return started_;
}

void RestoreScreen() {
  if (!started_) return;
  ShowScreen();
  Video(0x0100, 0, start_shape_ & ~kHiddenCursor);
}

}  // namespace dos

namespace platform {

uint8_t StartScreen() {
  uint8_t mode = dos::Al(Video(0x0F00));
  // A graphics mode (or a text mode of 40 columns) gives way to the 80 x 25 colour text mode.
  if (mode != kMonochromeMode && mode != 2 && mode != kColorTextMode) {
    Video(kColorTextMode);
    mode = kColorTextMode;
  }
  color_ = mode != kMonochromeMode;
  segment_ = color_ ? 0xB800 : 0xB000;
  start_shape_ = static_cast<uint16_t>(Video(0x0300).cx);
  started_ = true;
  // The screen as the program found it stays until the program first clears it.
  dos::CopyFromSegment(segment_, 0, &platform::CellAt(1, 1),
                       platform::kColumns * platform::kRows * 2);
  const dos::Regs at = Video(0x0300);
  platform::PlaceCursor((at.dx & 0xFF) + 1, ((at.dx >> 8) & 0xFF) + 1);
  // The attribute of the character at the cursor.
  return dos::Ah(Video(0x0800));
}

bool DisplayHasColor() {
  return color_;
}

// The screen is video memory itself: nothing is sent, so there is nothing to shorten.
void HintScroll(int) {}

int DisplayRows() {
  return platform::kRows;
}

void Present() {
  dos::ShowScreen();
}

}  // namespace platform
