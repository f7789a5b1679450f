// platform/windows/script_input.cpp - the test build's input: key events from a file, frames out.
//
// Instead of the keyboard and the mouse, the events come from KEYS.BIN in the current folder,
// two bytes each (kind, code); before each wait for an event the console's screen buffer (its
// characters taken back to code page 437, and its attributes) and the cursor are appended to
// FRAMES.BIN. When the events run out the program ends with kScriptEndExit. The files are those
// of the DOS test build (docs/dos-testing.md), so that one key file gives the same frames on
// both systems and on the headless backend.
#include "platform/windows/windows.hpp"

#include "format/cp437.hpp"
#include "platform/platform.hpp"

namespace {

using platform::EventKind;
using platform::InputEvent;

constexpr int kScriptEndExit = 254;
constexpr uint8_t kKindKey = 0;
constexpr uint8_t kKindChar = 1;
constexpr uint8_t kTaken = 0xFF;  // an event KeyEventWaiting took away
constexpr int kMaxEvents = 65536;
constexpr int kLookAhead = 256;
constexpr int kCells = platform::kColumns * platform::kRows;

uint8_t script_[kMaxEvents * 2];
int events_ = 0;
int next_ = 0;
bool opened_ = false;
HANDLE frames_ = INVALID_HANDLE_VALUE;
CHAR_INFO shown_[kCells];

void OpenScript() {
  if (opened_) return;
  opened_ = true;
  const HANDLE keys = CreateFileW(L"KEYS.BIN", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (keys != INVALID_HANDLE_VALUE) {
    DWORD got = 0;
    ReadFile(keys, script_, sizeof script_, &got, nullptr);
    events_ = static_cast<int>(got / 2);
    CloseHandle(keys);
  }
  frames_ = CreateFileW(L"FRAMES.BIN", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The screen as the console shows it, read back from its buffer.
void WriteFrame() {
  if (frames_ == INVALID_HANDLE_VALUE) return;
  const HANDLE screen = windows::ScreenBuffer();
  const COORD size = {platform::kColumns, platform::kRows};
  const COORD from = {0, 0};
  SMALL_RECT area = {0, 0, platform::kColumns - 1, platform::kRows - 1};
  ReadConsoleOutputW(screen, shown_, size, from, &area);
  uint8_t frame[kCells * 2 + 4];
  for (int i = 0; i < kCells; ++i) {
    const int byte = platform::Cp437FromUnicode(shown_[i].Char.UnicodeChar);
    frame[2 * i] = static_cast<uint8_t>(byte < 0 ? '?' : byte);
    frame[2 * i + 1] = static_cast<uint8_t>(shown_[i].Attributes);
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  CONSOLE_CURSOR_INFO cursor;
  GetConsoleScreenBufferInfo(screen, &info);
  GetConsoleCursorInfo(screen, &cursor);
  frame[kCells * 2] = static_cast<uint8_t>(info.dwCursorPosition.X + 1);
  frame[kCells * 2 + 1] = static_cast<uint8_t>(info.dwCursorPosition.Y + 1);
  frame[kCells * 2 + 2] = cursor.bVisible ? 1 : 0;
  frame[kCells * 2 + 3] = 0;
  DWORD put = 0;
  WriteFile(frames_, frame, sizeof frame, &put, nullptr);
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
  while (next_ < events_) {
    const int i = next_++;
    if (script_[2 * i] == kTaken) continue;
    const EventKind kind = script_[2 * i] == kKindChar ? EventKind::kChar : EventKind::kKey;
    return {kind, script_[2 * i + 1]};
  }
  ExitProgram(kScriptEndExit);
}

bool KeyEventWaiting() {
  OpenScript();
  // As far ahead as the DOS test build's window of events reaches.
  for (int i = next_; i < events_ && i < next_ + kLookAhead; ++i) {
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
