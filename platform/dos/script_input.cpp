// platform/dos/script_input.cpp - the test build's input: key events from a file, frames out.
//
// Instead of the keyboard and the mouse, the events come from KEYS.BIN in the current
// directory, two bytes each (kind, code); before each wait for an event the video buffer and
// the cursor are appended to FRAMES.BIN. When the events run out the program ends with
// kScriptEndExit. The formats are those of docs/dos-testing.md.
#include "platform/dos/bios.hpp"
#include "platform/dos/dos.hpp"
#include "platform/platform.hpp"

namespace {

using platform::EventKind;
using platform::InputEvent;

constexpr int kScriptEndExit = 254;
constexpr uint8_t kKindKey = 0;
constexpr uint8_t kKindChar = 1;
constexpr uint8_t kTaken = 0xFF;  // an event KeyEventWaiting took away
constexpr uint16_t kScreenBytes = platform::kColumns * platform::kRows * 2;
// The near data has room for a window of the key file only: the events from the next one on,
// refilled as they are taken. KeyEventWaiting looks ahead as far as the window reaches.
constexpr int kWindowEvents = 256;
constexpr uint16_t kFramePiece = 400;

uint8_t script_[kWindowEvents * 2];
int events_ = 0;  // in the window
int next_ = 0;    // the window's next event
bool opened_ = false;
platform::File keys_;
platform::File frames_;

// Moves the events not yet taken to the front of the window and reads more behind them.
void Refill() {
  if (keys_.handle < 0) return;
  int kept = 0;
  for (int i = next_; i < events_; ++i, ++kept) {
    script_[2 * kept] = script_[2 * i];
    script_[2 * kept + 1] = script_[2 * i + 1];
  }
  next_ = 0;
  uint32_t got = 0;
  platform::ReadBlock(keys_, script_ + 2 * kept, static_cast<uint32_t>(2 * (kWindowEvents - kept)),
                      &got);
  events_ = kept + static_cast<int>(got / 2);
}

void OpenScript() {
  if (opened_) return;
  opened_ = true;
  if (platform::OpenForReading("KEYS.BIN", &keys_) != 0) keys_.handle = -1;
  Refill();
  // Create, emptying an earlier run's frames.
  dos::Regs r;
  r.ax = 0x3C00;
  r.dx = static_cast<uint32_t>(reinterpret_cast<uintptr_t>("FRAMES.BIN"));
  dos::Interrupt<0x21>(r);
  frames_.handle = r.carry ? -1 : dos::Ax(r);
}

// The screen as the display shows it: the video buffer and the BIOS's cursor.
void WriteFrame() {
  if (frames_.handle < 0) return;
  uint8_t piece[kFramePiece];
  for (uint16_t at = 0; at < kScreenBytes; at = static_cast<uint16_t>(at + kFramePiece)) {
    dos::CopyFromSegment(dos::VideoSegment(), at, piece, kFramePiece);
    platform::WriteBytes(frames_, piece, kFramePiece);
  }
  dos::Regs r;
  r.ax = 0x0300;
  dos::Interrupt<0x10>(r);
  uint8_t cursor[4];
  cursor[0] = static_cast<uint8_t>((r.dx & 0xFF) + 1);
  cursor[1] = static_cast<uint8_t>(((r.dx >> 8) & 0xFF) + 1);
  cursor[2] = (r.cx & 0x2000) != 0 ? 0 : 1;
  cursor[3] = 0;
  platform::WriteBytes(frames_, cursor, sizeof cursor);
}

bool IsMouseMove(int i) {
  const uint8_t code = script_[2 * i + 1];
  return script_[2 * i] == kKindKey && code >= platform::key::kMouseUp &&
         code <= platform::key::kMouseRight;
}

}  // namespace

namespace platform {

bool MouseInstalled() {
  return true;
}

InputEvent WaitEvent() {
  OpenScript();
  WriteFrame();
  for (;;) {
    if (next_ == events_) Refill();
    if (next_ == events_) break;
    const int i = next_++;
    if (script_[2 * i] == kTaken) continue;
    const EventKind kind = script_[2 * i] == kKindChar ? EventKind::kChar : EventKind::kKey;
    return {kind, script_[2 * i + 1]};
  }
  platform::ExitProgram(kScriptEndExit);
}

bool KeyEventWaiting() {
  OpenScript();
  Refill();
  for (int i = next_; i < events_; ++i) {
    if (script_[2 * i] == kTaken) continue;
    // Mouse movements are state, not keys: they are not kept waiting.
    if (IsMouseMove(i)) {
      script_[2 * i] = kTaken;
      continue;
    }
    // A character that only line input takes would not end a GetKey, so it is no key here.
    if (script_[2 * i] != kKindKey || script_[2 * i + 1] == 0) continue;
    return true;
  }
  return false;
}

uint8_t MouseButtonsHeld() {
  return 0;
}

void RestartMouse() {}

}  // namespace platform
