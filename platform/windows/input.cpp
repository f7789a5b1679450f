// platform/windows/input.cpp - keys and the mouse from the console's input records.
//
// Keys are told by their virtual key first (the arrows, Home, End, the page keys, F1 to F10,
// Alt with a letter, and Esc, Enter, Backspace and Tab, which some consoles deliver without a
// character), else by the character typed, taken back to code page 437. The mouse reports
// cells: a button press is an event, a button held repeats about every 200 ms, the wheel moves
// up or down, and a move far enough from where the pointer was when the wait began is a move
// event, with the distances the DOS program uses.
#include "platform/windows/windows.hpp"

#include "format/cp437.hpp"
#include "platform/platform.hpp"

namespace {

using platform::EventKind;
using platform::InputEvent;
using platform::KeyCode;

constexpr DWORD kRepeatMs = 200;
constexpr int kPeekRecords = 64;

// The PC's scan codes of the letters A to Z, which Alt with a letter reports.
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

uint8_t held_ = 0;  // the buttons held as the last mouse record said
bool have_point_ = false;
COORD point_ = {0, 0};      // where the pointer is
COORD reference_ = {0, 0};  // where it was when the wait began
InputEvent pending_ = {};   // a key repeated by the console's repeat count
int pending_count_ = 0;

KeyCode Extended(uint8_t scan) {
  return static_cast<KeyCode>(128 + scan);
}

// The key's event; code 0 for a key that reports nothing.
InputEvent KeyEventOf(const KEY_EVENT_RECORD& key) {
  const DWORD state = key.dwControlKeyState;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  // AltGr arrives as the right Alt with the left Ctrl: it types characters.
  const bool alt_gr = (state & RIGHT_ALT_PRESSED) != 0 && (state & LEFT_CTRL_PRESSED) != 0;
  const WORD vk = key.wVirtualKeyCode;
  switch (vk) {
    case VK_HOME:
      return {EventKind::kKey, platform::key::kHome};
    case VK_END:
      return {EventKind::kKey, platform::key::kEnd};
    case VK_PRIOR:
      return {EventKind::kKey, platform::key::kPgUp};
    case VK_NEXT:
      return {EventKind::kKey, platform::key::kPgDn};
    case VK_UP:
      return {EventKind::kKey, platform::key::kUp};
    case VK_DOWN:
      return {EventKind::kKey, platform::key::kDown};
    case VK_LEFT:
      return {EventKind::kKey, platform::key::kLeft};
    case VK_RIGHT:
      return {EventKind::kKey, platform::key::kRight};
    case VK_INSERT:
      return {EventKind::kKey, Extended(82)};
    case VK_DELETE:
      return {EventKind::kKey, Extended(83)};
    case VK_ESCAPE:
      return {EventKind::kKey, platform::key::kEsc};
    case VK_RETURN:
      return {EventKind::kKey, platform::key::kEnter};
    case VK_BACK:
      return {EventKind::kKey, platform::key::kBackspace};
    case VK_TAB:
      return {EventKind::kKey,
              (state & SHIFT_PRESSED) != 0 ? Extended(15) : static_cast<KeyCode>(9)};
    default:
      break;
  }
  if (vk >= VK_F1 && vk <= VK_F10)
    return {EventKind::kKey, Extended(static_cast<uint8_t>(59 + vk - VK_F1))};
  if (alt && !alt_gr && vk >= 'A' && vk <= 'Z')
    return {EventKind::kKey, Extended(kLetterScan[vk - 'A'])};
  const WCHAR ch = key.uChar.UnicodeChar;
  if (ch == 0) return {EventKind::kKey, 0};
  if (ch < 128) return {EventKind::kKey, static_cast<KeyCode>(ch)};
  const int byte = platform::Cp437FromUnicode(ch);
  if (byte < 128) return {EventKind::kKey, 0};
  return {EventKind::kChar, static_cast<uint8_t>(byte)};
}

uint8_t Buttons(DWORD state) {
  uint8_t held = 0;
  if ((state & FROM_LEFT_1ST_BUTTON_PRESSED) != 0) held |= platform::kLeftButtonDown;
  if ((state & RIGHTMOST_BUTTON_PRESSED) != 0) held |= platform::kRightButtonDown;
  return held;
}

KeyCode MoveCode() {
  const int dx = point_.X - reference_.X;
  const int dy = point_.Y - reference_.Y;
  if (dy <= -1) return platform::key::kMouseUp;
  if (dy >= 3) return platform::key::kMouseDown;
  if (dx <= -3) return platform::key::kMouseLeft;
  if (dx >= 5) return platform::key::kMouseRight;
  return 0;
}

// The mouse record's event; code 0 for one that reports nothing.
KeyCode MouseEventOf(const MOUSE_EVENT_RECORD& mouse) {
  const uint8_t before = held_;
  held_ = Buttons(mouse.dwButtonState);
  if ((mouse.dwEventFlags & MOUSE_WHEELED) != 0) {
    const auto turn = static_cast<int16_t>(HIWORD(mouse.dwButtonState));
    return turn > 0 ? platform::key::kMouseUp : platform::key::kMouseDown;
  }
  if ((mouse.dwEventFlags & MOUSE_HWHEELED) != 0) return 0;
  point_ = mouse.dwMousePosition;
  if (!have_point_) {
    have_point_ = true;
    reference_ = point_;
  }
  const uint8_t pressed = static_cast<uint8_t>(held_ & ~before);
  if ((pressed & platform::kLeftButtonDown) != 0) return platform::key::kLeftButton;
  if ((pressed & platform::kRightButtonDown) != 0) return platform::key::kRightButton;
  if ((mouse.dwEventFlags & MOUSE_MOVED) == 0) return 0;
  const KeyCode move = MoveCode();
  if (move != 0) reference_ = point_;
  return move;
}

}  // namespace

namespace platform {

bool MouseInstalled() {
  return true;
}

InputEvent WaitEvent() {
  if (pending_count_ > 0) {
    --pending_count_;
    return pending_;
  }
  reference_ = point_;
  const HANDLE input = windows::ConsoleInput();
  for (;;) {
    // A button held down repeats while no record comes.
    if (held_ != 0 && WaitForSingleObject(input, kRepeatMs) == WAIT_TIMEOUT) {
      return {EventKind::kKey,
              (held_ & kLeftButtonDown) != 0 ? key::kLeftButton : key::kRightButton};
    }
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &record, 1, &got))
      FailProgram(static_cast<int>(GetLastError()), "the console", "cannot read the keyboard");
    if (got == 0) continue;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
      const InputEvent e = KeyEventOf(record.Event.KeyEvent);
      if (e.code == 0) continue;
      const WORD repeat = record.Event.KeyEvent.wRepeatCount;
      if (repeat > 1) {
        pending_ = e;
        pending_count_ = repeat - 1;
      }
      return e;
    }
    if (record.EventType == MOUSE_EVENT) {
      const KeyCode code = MouseEventOf(record.Event.MouseEvent);
      if (code != 0) return {EventKind::kKey, code};
    }
  }
}

bool KeyEventWaiting() {
  if (pending_count_ > 0) return true;
  INPUT_RECORD records[kPeekRecords];
  DWORD got = 0;
  if (!PeekConsoleInputW(windows::ConsoleInput(), records, kPeekRecords, &got)) return false;
  for (DWORD i = 0; i < got; ++i) {
    if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
    // A typed character beyond ASCII would not end a GetKey.
    const InputEvent e = KeyEventOf(records[i].Event.KeyEvent);
    if (e.code != 0 && e.kind == EventKind::kKey) return true;
  }
  return false;
}

// The latest mouse record waiting says what is held now; the records stay for WaitEvent, which
// tells the presses from them.
uint8_t MouseButtonsHeld() {
  INPUT_RECORD records[kPeekRecords];
  DWORD got = 0;
  uint8_t held = held_;
  if (PeekConsoleInputW(windows::ConsoleInput(), records, kPeekRecords, &got))
    for (DWORD i = 0; i < got; ++i)
      if (records[i].EventType == MOUSE_EVENT)
        held = Buttons(records[i].Event.MouseEvent.dwButtonState);
  return held;
}

void RestartMouse() {
  held_ = 0;
  have_point_ = false;
}

}  // namespace platform
