// platform/windows/system.cpp - the program's entry and arguments, memory blocks, its own path,
// the clock, Ctrl-C and the ways out.
//
// Every way out gives the reader's console back first: an orderly end, a failure, and Ctrl-C,
// Ctrl-Break or the console's closing, which the control handler turns into exit code 130 as a
// Linux terminal's interrupt gives.
#include "platform/windows/windows.hpp"

#include "format/cp437.hpp"
#include "kit/program_name.hpp"
#include "platform/platform.hpp"

namespace {

constexpr int kInterruptedExit = 130;
// What LargestFreeBlock reports at most: far beyond any buffer the program takes.
constexpr uint32_t kLargestBlockAsked = 16u << 20;
constexpr int kPathCapacity = 32768;  // the longest path Windows gives, in UTF-16 units

constexpr int kNameCapacity = 256;  // as the kit keeps the name

wchar_t wide_path_[kPathCapacity];
char program_path_[kPathCapacity * 3];

BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    windows::RestoreConsole();
    ExitProcess(kInterruptedExit);
  }
  return FALSE;
}

// The command line is split here rather than by CommandLineToArgvW, which lives in shell32 (one
// more library loaded at every start), or by msvcrt's start-up, which gives the arguments in the
// ANSI code page and not as UTF-8.
//
// The command line as Windows' C libraries split it: white space separates the arguments
// outside double quotes; 2n backslashes before a quote are n and the quote opens or closes,
// 2n + 1 are n and a quote taken as it is; "" inside quotes is one quote. Argument 0 is taken
// up to the first white space outside quotes, backslashes as they stand. Each argument is
// stored as UTF-8.
constexpr int kMaxArguments = 64;
constexpr int kCommandCapacity = 32768;
wchar_t word_[kCommandCapacity];
char argument_text_[kCommandCapacity * 3];
char* arguments_[kMaxArguments + 1];

bool IsBlank(wchar_t c) {
  return c == ' ' || c == '\t';
}

int TakeArguments() {
  const wchar_t* p = GetCommandLineW();
  int argc = 0;
  int stored = 0;
  bool first = true;
  while (*p != 0 && argc < kMaxArguments) {
    while (IsBlank(*p))
      ++p;
    if (*p == 0) break;
    int n = 0;
    bool quoted = false;
    while (*p != 0 && (quoted || !IsBlank(*p)) && n < kCommandCapacity - 1) {
      if (first) {
        if (*p == '"')
          quoted = !quoted;
        else
          word_[n++] = *p;
        ++p;
        continue;
      }
      int backslashes = 0;
      while (p[backslashes] == '\\')
        ++backslashes;
      if (p[backslashes] == '"') {
        for (int i = 0; i < backslashes / 2 && n < kCommandCapacity - 1; ++i)
          word_[n++] = '\\';
        p += backslashes;
        if (backslashes % 2 == 1) {
          word_[n++] = '"';
        } else if (quoted && p[1] == '"') {
          word_[n++] = '"';
          ++p;
        } else {
          quoted = !quoted;
        }
        ++p;
        continue;
      }
      if (backslashes > 0) {
        for (int i = 0; i < backslashes && n < kCommandCapacity - 1; ++i)
          word_[n++] = '\\';
        p += backslashes;
        continue;
      }
      word_[n++] = *p++;
    }
    word_[n] = 0;
    first = false;
    const int room = static_cast<int>(sizeof argument_text_) - stored;
    const int got =
        WideCharToMultiByte(CP_UTF8, 0, word_, -1, argument_text_ + stored, room, nullptr, nullptr);
    if (got <= 0) break;
    arguments_[argc++] = argument_text_ + stored;
    stored += got;
  }
  arguments_[argc] = nullptr;
  return argc;
}

bool CouldAllocate(uint32_t size) {
  void* block = HeapAlloc(GetProcessHeap(), 0, size);
  if (block == nullptr) return false;
  HeapFree(GetProcessHeap(), 0, block);
  return true;
}

void WriteError(const char* text) {
  uint32_t n = 0;
  while (text[n] != 0)
    ++n;
  windows::WriteUtf8(GetStdHandle(STD_ERROR_HANDLE), reinterpret_cast<const uint8_t*>(text), n);
}

// A byte inside a UTF-8 sequence, not the first of one.
bool IsContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

int main(int argc, char** argv);

// GCC calls __main at the start of main to run static constructors; the program has none (the
// core may not have any) and no C library's start-up runs them.
extern "C" void __main() {}

// The program's entry: Windows starts it here, with no C library start-up before it.
extern "C" void selfdoc_start() {
  // First, so that Ctrl-C during text output ends with the same code.
  SetConsoleCtrlHandler(OnControl, TRUE);
  const int argc = TakeArguments();
  platform::ExitProgram(main(argc, arguments_));
}

namespace windows {

bool WidePath(const char* path, wchar_t* out, int capacity) {
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, out, capacity) > 0) return true;
  if (GetLastError() != ERROR_NO_UNICODE_TRANSLATION) return false;
  int n = 0;
  for (; path[n] != 0; ++n) {
    if (n + 1 >= capacity) return false;
    out[n] = static_cast<wchar_t>(platform::Cp437ToUnicode(static_cast<uint8_t>(path[n])));
  }
  out[n] = 0;
  return true;
}

uint32_t WriteUtf8(HANDLE handle, const uint8_t* bytes, uint32_t count) {
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) {
    while (count > 0) {
      DWORD put = 0;
      if (!WriteFile(handle, bytes, count, &put, nullptr)) return GetLastError();
      if (put == 0) return ERROR_WRITE_FAULT;
      bytes += put;
      count -= put;
    }
    return 0;
  }
  // A console takes UTF-16: the text goes in pieces that end at a character's end.
  constexpr uint32_t kPiece = 1024;
  wchar_t wide[kPiece];
  while (count > 0) {
    uint32_t n = count < kPiece ? count : kPiece;
    if (n < count)
      while (n > 1 && IsContinuation(bytes[n]))
        --n;
    const int units = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes),
                                          static_cast<int>(n), wide, kPiece);
    DWORD put = 0;
    if (units > 0 && !WriteConsoleW(handle, wide, static_cast<DWORD>(units), &put, nullptr))
      return GetLastError();
    bytes += n;
    count -= n;
  }
  return 0;
}

}  // namespace windows

namespace platform {

void* AllocateBlock(uint32_t size) {
  void* block = HeapAlloc(GetProcessHeap(), 0, size == 0 ? 1 : size);
  if (block == nullptr) FailProgram(ERROR_NOT_ENOUGH_MEMORY, "memory", "out of memory");
  return block;
}

void ReleaseBlock(void* block) {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

uint32_t LargestFreeBlock() {
  if (CouldAllocate(kLargestBlockAsked)) return kLargestBlockAsked;
  uint32_t good = 0;
  uint32_t bad = kLargestBlockAsked;
  while (bad - good > 256) {
    const uint32_t middle = good + (bad - good) / 2;
    if (CouldAllocate(middle))
      good = middle;
    else
      bad = middle;
  }
  return good;
}

// All memory is one flat heap: a far block is a plain block.
FarBlock AllocateFarBlock(uint32_t size) {
  return FarBlock{reinterpret_cast<uintptr_t>(AllocateBlock(size))};
}

void ReleaseFarBlock(FarBlock block) {
  if (block.id != 0) ReleaseBlock(reinterpret_cast<void*>(block.id));
}

void CopyToFar(FarBlock block, uint32_t offset, const void* bytes, uint32_t count) {
  __builtin_memcpy(reinterpret_cast<uint8_t*>(block.id) + offset, bytes, count);
}

void CopyFromFar(FarBlock block, uint32_t offset, void* bytes, uint32_t count) {
  __builtin_memcpy(bytes, reinterpret_cast<const uint8_t*>(block.id) + offset, count);
}

int ReadToFar(File file, FarBlock block, uint32_t offset, uint32_t count, uint32_t* got) {
  return ReadBlock(file, reinterpret_cast<uint8_t*>(block.id) + offset, count, got);
}

const char* ProgramPath() {
  if (program_path_[0] != 0) return program_path_;
  const DWORD n = GetModuleFileNameW(nullptr, wide_path_, kPathCapacity);
  if (n == 0 || n >= kPathCapacity) return program_path_;
  if (WideCharToMultiByte(CP_UTF8, 0, wide_path_, -1, program_path_, sizeof program_path_, nullptr,
                          nullptr) <= 0)
    program_path_[0] = 0;
  return program_path_;
}

const char* TargetName() {
#if defined(__x86_64__)
  return "windows-x86_64";
#else
  return "windows-i686";
#endif
}

// A Windows file name holds no control character, so the name needs no escapes.
const char* ShownProgramName() {
  return ProgramName();
}

// Windows names files in UTF-16, which the program holds as UTF-8: each character code page 437
// has becomes its byte, any other (a pair of surrogates counts as one) "?".
const char* ScreenProgramName() {
  static char shown[kNameCapacity];
  wchar_t wide[kNameCapacity];
  const int units = MultiByteToWideChar(CP_UTF8, 0, ProgramName(), -1, wide, kNameCapacity);
  int n = 0;
  for (int i = 0; i + 1 < units && n < kNameCapacity - 1; ++i) {
    const wchar_t unit = wide[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) ++i;
    const int byte = unit >= 32 ? Cp437FromUnicode(unit) : -1;
    shown[n++] = byte < 0 ? '?' : static_cast<char>(byte);
  }
  shown[n] = 0;
  return shown;
}

void SayOnStandardError(const char* message) {
  WriteError(ProgramName());
  WriteError(": ");
  WriteError(message);
  WriteError("\r\n");
}

void ExitProgram(int code) {
  windows::RestoreConsole();
  ExitProcess(static_cast<UINT>(code));
}

void FailProgram(int code, const char* file, const char* message) {
  windows::RestoreConsole();
  WriteError(ProgramName());
  WriteError(": ");
  if (file != nullptr) {
    WriteError(file);
    WriteError(": ");
  }
  WriteError(message != nullptr ? message : FileErrorText(code));
  WriteError("\r\n");
  ExitProcess(static_cast<UINT>(code));
}

void Sleep(int32_t milliseconds) {
  if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace platform
