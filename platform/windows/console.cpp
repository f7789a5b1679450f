// platform/windows/console.cpp - the text screen in a console screen buffer of the program's own.
//
// The program draws into a buffer it creates and makes active, so that the reader's own buffer
// (its text, its size, its cursor) is untouched and comes back as it was when the program ends.
// The console's attributes are the PC's bit for bit (blue, green, red, intensity, then the same
// for the background), so a cell's attribute is used as it stands and only its character is
// turned from code page 437 into the Unicode glyph.
#include "platform/windows/windows.hpp"

#include "format/cp437.hpp"
#include "kit/screen.hpp"
#include "platform/platform.hpp"

namespace {

constexpr DWORD kCursorSize = 20;  // percent of the cell: an underline
constexpr uint8_t kStartAttribute = 0x07;

HANDLE input_ = INVALID_HANDLE_VALUE;
HANDLE screen_ = INVALID_HANDLE_VALUE;    // the program's own buffer
HANDLE original_ = INVALID_HANDLE_VALUE;  // the buffer the reader's console showed
DWORD input_mode_ = 0;
bool have_input_mode_ = false;
volatile LONG taken_ = 0;  // 1 while the program's buffer is the active one

uint32_t shown_generation_ = 0;
bool shown_once_ = false;
platform::CursorState shown_cursor_;

CHAR_INFO cells_[platform::kColumns * platform::kRows];

void ShowCursor(const platform::CursorState& cursor) {
  COORD at;
  at.X = static_cast<SHORT>(cursor.column - 1);
  at.Y = static_cast<SHORT>(cursor.row - 1);
  SetConsoleCursorPosition(screen_, at);
  CONSOLE_CURSOR_INFO info;
  info.dwSize = kCursorSize;
  info.bVisible = cursor.shape == platform::CursorShape::kHidden ? FALSE : TRUE;
  SetConsoleCursorInfo(screen_, &info);
}

}  // namespace

namespace windows {

HANDLE ConsoleInput() {
  return input_;
}

HANDLE ScreenBuffer() {
  return screen_;
}

void RestoreConsole() {
  if (InterlockedExchange(&taken_, 0) == 0) return;
  if (have_input_mode_) SetConsoleMode(input_, input_mode_);
  SetConsoleActiveScreenBuffer(original_);
}

}  // namespace windows

namespace platform {

uint8_t StartScreen() {
  if (screen_ != INVALID_HANDLE_VALUE) return kStartAttribute;
  input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  original_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  screen_ =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (input_ == INVALID_HANDLE_VALUE || original_ == INVALID_HANDLE_VALUE ||
      screen_ == INVALID_HANDLE_VALUE)
    FailProgram(static_cast<int>(GetLastError()), "the console", "cannot take the console over");
  have_input_mode_ = GetConsoleMode(input_, &input_mode_) != 0;
  // 80 x 25: the window cannot be larger than the buffer, so the window is made small first
  // when the buffer cannot shrink to it; a console that keeps its window size shows the screen
  // in its top left corner.
  const COORD size = {kColumns, kRows};
  SMALL_RECT window = {0, 0, kColumns - 1, kRows - 1};
  if (!SetConsoleScreenBufferSize(screen_, size)) {
    SetConsoleWindowInfo(screen_, TRUE, &window);
    SetConsoleScreenBufferSize(screen_, size);
  }
  SetConsoleWindowInfo(screen_, TRUE, &window);
  taken_ = 1;
  SetConsoleActiveScreenBuffer(screen_);
  // Ctrl-C reaches the control handler; the mouse reports to the program, not to the console's
  // selection (no quick edit); no line editing or echo.
  SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
  // A PC screen starts in light grey on black, blank, as on a terminal.
  for (int row = 1; row <= kRows; ++row)
    FillCells(1, row, kColumns, ' ', kStartAttribute);
  return kStartAttribute;
}

bool DisplayHasColor() {
  return true;
}

// The program's own buffer is always 80 x 25.
int DisplayRows() {
  return kRows;
}

// The whole buffer goes to the console in one call: there is no scroll to shorten it with.
void HintScroll(int) {}

void Present() {
  if (taken_ == 0) return;
  const CursorState& cursor = Cursor();
  if (!shown_once_ || ScreenGeneration() != shown_generation_) {
    const Cell* cells = ScreenCells();
    for (int i = 0; i < kColumns * kRows; ++i) {
      cells_[i].Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(cells[i].ch));
      cells_[i].Attributes = cells[i].attr;
    }
    const COORD size = {kColumns, kRows};
    const COORD from = {0, 0};
    SMALL_RECT area = {0, 0, kColumns - 1, kRows - 1};
    WriteConsoleOutputW(screen_, cells_, size, from, &area);
    shown_generation_ = ScreenGeneration();
  }
  if (!shown_once_ || cursor.column != shown_cursor_.column || cursor.row != shown_cursor_.row ||
      cursor.shape != shown_cursor_.shape) {
    ShowCursor(cursor);
    shown_cursor_ = cursor;
  }
  shown_once_ = true;
}

}  // namespace platform
