// platform/dos/input.cpp - keys from the BIOS (int 16h) and the mouse from its driver (int 33h).
//
// A wait polls both: the mouse pointer, hidden, is put in the middle of the screen when the
// wait begins, and a move far enough from there is an event, as is a button press; a button
// held down repeats about every 200 ms.
#include "platform/dos/bios.hpp"
#include "platform/dos/dos.hpp"
#include "platform/dos/input_codes.hpp"
#include "platform/dos/mouse.hpp"
#include "platform/platform.hpp"

namespace {

using platform::EventKind;
using platform::InputEvent;

// The mouse's text-mode coordinates are pixels, 8 to a character cell.
constexpr uint32_t kCell = 8;
constexpr uint32_t kMiddleX = 40 * kCell;
constexpr uint32_t kMiddleY = 12 * kCell;
constexpr uint32_t kRepeatTicks = 4;  // about 200 ms

bool mouse_ = false;
bool mouse_checked_ = false;

dos::Regs Mouse(uint32_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
  dos::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  dos::Interrupt<0x33>(r);
  return r;
}

bool HavePresses(uint32_t button) {
  return (Mouse(5, button).bx & 0xFFFF) != 0;
}

bool BiosKeyWaiting() {
  uint32_t ax = 0x0100;
  bool none = true;
  // The BIOS sets ZF when no key is waiting.
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none) : : "cc");
  return !none;
}

InputEvent ReadBiosKey() {
  dos::Regs r;
  r.ax = 0x0000;
  dos::Interrupt<0x16>(r);
  return dos::KeyEvent(dos::Al(r), dos::Ah(r));
}

}  // namespace

namespace dos {

bool ResetMouseDriver() {
  return Ax(Mouse(0)) == 0xFFFF;
}

uint8_t HeldButtons() {
  return static_cast<uint8_t>(Mouse(3).bx & 3);
}

}  // namespace dos

namespace platform {

bool MouseInstalled() {
  if (!mouse_checked_) {
    mouse_ = dos::ResetMouseDriver();
    mouse_checked_ = true;
  }
  return mouse_;
}

InputEvent WaitEvent() {
  if (MouseInstalled()) {
    Mouse(4, 0, kMiddleX, kMiddleY);
    // Presses from before the wait are not this wait's.
    HavePresses(0);
    HavePresses(1);
  }
  const uint32_t start = dos::BiosTicks();
  for (;;) {
    if (BiosKeyWaiting()) {
      InputEvent e = ReadBiosKey();
      if (e.code != 0) return e;
      continue;
    }
    dos::GiveUpTimeSlice();
    if (!MouseInstalled()) continue;
    const dos::Regs at = Mouse(3);
    const uint8_t held = static_cast<uint8_t>(at.bx & 3);
    const bool repeat = dos::BiosTicks() - start >= kRepeatTicks;
    if (HavePresses(0) || ((held & 1) != 0 && repeat)) return {EventKind::kKey, key::kLeftButton};
    if (HavePresses(1) || ((held & 2) != 0 && repeat)) return {EventKind::kKey, key::kRightButton};
    const int32_t dx = static_cast<int32_t>(at.cx & 0xFFFF) - static_cast<int32_t>(kMiddleX);
    const int32_t dy = static_cast<int32_t>(at.dx & 0xFFFF) - static_cast<int32_t>(kMiddleY);
    const KeyCode move = dos::MouseMoveCode(dx, dy);
    if (move != 0) return {EventKind::kKey, move};
  }
}

bool KeyEventWaiting() {
  // Keys that report nothing are taken away, so that they do not end a wait.
  while (BiosKeyWaiting()) {
    dos::Regs r;
    r.ax = 0x0100;
    dos::Interrupt<0x16>(r);
    const InputEvent e = dos::KeyEvent(dos::Al(r), dos::Ah(r));
    if (e.code == 0) {
      ReadBiosKey();
      continue;
    }
    // A typed character beyond ASCII would not end a GetKey.
    return e.kind == EventKind::kKey;
  }
  return false;
}

uint8_t MouseButtonsHeld() {
  return MouseInstalled() ? dos::HeldButtons() : 0;
}

void RestartMouse() {
  if (MouseInstalled()) dos::ResetMouseDriver();
}

}  // namespace platform
