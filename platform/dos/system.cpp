// platform/dos/system.cpp - the program's entry from the start-up code, its path and its exits.
#include "kit/program_name.hpp"
#include "platform/platform.hpp"

#include "platform/dos/bios.hpp"
#include "platform/dos/dos.hpp"

int main(int argc, char** argv);
extern "C" void dos_ignore_break();

namespace {

constexpr int kPathCapacity = 128;
char program_path_[kPathCapacity];

// The program's own path follows the environment's variables (each ended by a 0, the last by
// a second 0) and a word counting the strings after them (DOS 3 and later).
void TakeProgramPath() {
  const uint16_t environment = dos::PeekWord(dos::dos_psp_segment, 0x2C);
  uint16_t at = 0;
  while (at < 0x7FFF && !(dos::PeekByte(environment, at) == 0 &&
                          dos::PeekByte(environment, static_cast<uint16_t>(at + 1)) == 0))
    ++at;
  at = static_cast<uint16_t>(at + 4);  // the two zeros and the count
  int n = 0;
  for (; n < kPathCapacity - 1; ++n) {
    const uint8_t c = dos::PeekByte(environment, static_cast<uint16_t>(at + n));
    if (c == 0) break;
    program_path_[n] = static_cast<char>(c);
  }
  program_path_[n] = 0;
}

// The command line: argument 0 is the program's path, the others the words of the command tail
// in the PSP (its length at 80h, the characters from 81h, ended by a carriage return).
constexpr int kMaxArguments = 16;
char tail_[128];
char* arguments_[kMaxArguments + 1];

int TakeArguments() {
  int argc = 0;
  arguments_[argc++] = program_path_;
  const uint8_t length = dos::PeekByte(dos::dos_psp_segment, 0x80);
  int n = 0;
  for (; n < length && n < 126; ++n) {
    const char c =
        static_cast<char>(dos::PeekByte(dos::dos_psp_segment, static_cast<uint16_t>(0x81 + n)));
    if (c == '\r') break;
    tail_[n] = c;
  }
  tail_[n] = 0;
  for (int i = 0; i < n && argc < kMaxArguments;) {
    while (i < n && (tail_[i] == ' ' || tail_[i] == '\t'))
      tail_[i++] = 0;
    if (i == n) break;
    arguments_[argc++] = tail_ + i;
    while (i < n && tail_[i] != ' ' && tail_[i] != '\t')
      ++i;
  }
  arguments_[argc] = nullptr;
  return argc;
}

[[noreturn]] void Exit(int code) {
  dos::Regs r;
  r.ax = 0x4C00u | static_cast<uint8_t>(code);
  dos::Interrupt<0x21>(r);
  __builtin_unreachable();
}

void WriteText(const char* text) {
  uint16_t n = 0;
  while (text[n] != 0)
    ++n;
  dos::WriteHandle(2, text, n);
}

}  // namespace

namespace dos {

void WriteHandle(uint16_t handle, const void* bytes, uint16_t count) {
  Regs r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = count;
  r.dx = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bytes));
  Interrupt<0x21>(r);
}

}  // namespace dos

// Called by the start-up code with DS, SS and ES on the data segment and the stack set.
extern "C" [[noreturn]] void dos_start() {
  // The program keeps only its own memory, up to the end of its data segment; the rest is
  // free for the blocks it asks for later.
  dos::Regs r;
  r.ax = 0x4A00;
  r.bx = static_cast<uint32_t>(dos::DataSegment() - dos::dos_psp_segment) + 0x1000;
  dos::DosWithEs(dos::dos_psp_segment, r);
  // The handler lies in the code segment: DS:DX must name it there. DOS puts the old one back
  // when the program ends.
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%cs\n\t"
      "popw %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(0x2523u), "d"(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&dos_ignore_break)))
      : "memory");
  TakeProgramPath();
  const int argc = TakeArguments();
  Exit(main(argc, arguments_));
}

namespace platform {

const char* ProgramPath() {
  return program_path_;
}

const char* TargetName() {
  return "dos";
}

// A DOS file name holds no control character, and the DOS console takes none as a command.
const char* ShownProgramName() {
  return ProgramName();
}

// DOS names its files in code page 437, as the screen shows them.
const char* ScreenProgramName() {
  return ProgramName();
}

void ExitProgram(int code) {
  dos::RestoreScreen();
  Exit(code);
}

void SayOnStandardError(const char* message) {
  WriteText(ProgramName());
  WriteText(": ");
  WriteText(message);
  WriteText("\r\n");
}

void FailProgram(int code, const char* file, const char* message) {
  // The screen stays as it is: only the cursor comes back, and one line says why, on a line of
  // its own (the cursor may stand anywhere on a screen the program drew).
  dos::RestoreScreen();
  if (dos::ScreenStarted()) WriteText("\r\n");
  WriteText(ProgramName());
  WriteText(": ");
  if (file != nullptr) {
    WriteText(file);
    WriteText(": ");
  }
  WriteText(message != nullptr ? message : FileErrorText(code));
  WriteText("\r\n");
  Exit(code);
}

}  // namespace platform
