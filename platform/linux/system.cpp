// platform/linux/system.cpp - memory blocks, the program's own path and the ways out, for the
// programs that run in a terminal.
//
// Every way out gives the terminal back first, so that an error message lands on a usable
// screen and the shell's prompt works.
#include "kit/program_name.hpp"
#include "platform/platform.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#elif defined(__linux__)
#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#endif

#include "kit/escape.hpp"
#include "platform/linux/terminal.hpp"
#include "platform/posix/screen_name.hpp"

namespace platform {

namespace {

// What LargestFreeBlock reports at most: far beyond any buffer the program takes.
constexpr uint32_t kLargestBlockAsked = 16u << 20;

// Called through a volatile pointer so that the compiler cannot drop a trial allocation whose
// block is never used.
void* (*volatile allocate_)(size_t) = std::malloc;

bool CouldAllocate(uint32_t size) {
  void* block = allocate_(size);
  if (block == nullptr) return false;
  std::free(block);
  return true;
}

char program_path_[PATH_MAX + 1];

}  // namespace

void* AllocateBlock(uint32_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) FailProgram(ENOMEM, "memory", "out of memory");
  return block;
}

void ReleaseBlock(void* block) {
  std::free(block);
}

// With memory over-committed a trial allocation says little, but under a limit on the address
// space (ulimit -v) it fails where a real block would, which is what the start-up test asks.
uint32_t LargestFreeBlock() {
  if (CouldAllocate(kLargestBlockAsked)) return kLargestBlockAsked;
  uint32_t good = 0;
  uint32_t bad = kLargestBlockAsked;
  while (bad - good > 256) {
    const uint32_t middle = good + (bad - good) / 2;
    if (CouldAllocate(middle)) {
      good = middle;
    } else {
      bad = middle;
    }
  }
  return good;
}

namespace {

#if defined(__linux__)
// The linker's symbol for the program's own ELF header, which lies in its first loaded segment.
extern "C" const ElfW(Ehdr) __ehdr_start;

// True when the kernel started this program's own file, as it does unless the program was
// started through the dynamic loader: the program headers it reported are then this program's.
// /proc/self/exe then names the file, and the slower reading of /proc/self/maps is not needed.
// The kernel's own copy of what it reported is asked, since a loader that starts a program
// rewrites the process's copy (getauxval) to describe the program.
bool StartedDirectly() {
  const int fd = open("/proc/self/auxv", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned long pairs[2 * 64];
  const ssize_t n = read(fd, pairs, sizeof pairs);
  close(fd);
  const auto own_headers = reinterpret_cast<uintptr_t>(&__ehdr_start) + __ehdr_start.e_phoff;
  const ssize_t count = n > 0 ? n / static_cast<ssize_t>(sizeof pairs[0]) : 0;
  for (ssize_t i = 0; i + 1 < count && pairs[i] != AT_NULL; i += 2)
    if (pairs[i] == AT_PHDR) return pairs[i + 1] == own_headers;
  return false;
}

// /proc/self/exe as a path, when it names a plain file.
bool ExecutableFile(char* path, size_t size) {
  const ssize_t n = readlink("/proc/self/exe", path, size - 1);
  if (n <= 0) return false;
  path[n] = 0;
  struct stat st;
  if (::stat(path, &st) == 0 && S_ISREG(st.st_mode)) return true;
  path[0] = 0;
  return false;
}

// The file the running code was mapped from, as /proc/self/maps names it: the program's own
// file also when it was started through the dynamic loader (ld-linux ./doc), where
// /proc/self/exe names the loader. False when there is no /proc, or the name is one that maps
// shows in another form (a newline in it).
bool MappedProgramFile(char* path, size_t size) {
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (maps == nullptr) return false;
  const auto here = reinterpret_cast<uintptr_t>(&MappedProgramFile);
  char line[PATH_MAX + 128];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long start = 0, end = 0;
    int name_at = 0;
    if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &name_at) < 2) continue;
    if (here < start || here >= end || name_at == 0 || line[name_at] != '/') continue;
    char* name = line + name_at;
    name[std::strcspn(name, "\n")] = 0;
    struct stat st;
    if (std::strlen(name) < size && ::stat(name, &st) == 0 && S_ISREG(st.st_mode)) {
      std::memcpy(path, name, std::strlen(name) + 1);
      found = true;
    }
  }
  std::fclose(maps);
  return found;
}
#endif

}  // namespace

const char* ProgramPath() {
  if (program_path_[0] != 0) return program_path_;
#if defined(__APPLE__)
  char raw[PATH_MAX + 1];
  uint32_t size = sizeof raw;
  if (_NSGetExecutablePath(raw, &size) == 0 && realpath(raw, program_path_) != nullptr)
    return program_path_;
#elif defined(__linux__)
  const bool directly = StartedDirectly();
  if (directly && ExecutableFile(program_path_, sizeof program_path_)) return program_path_;
  // A file deleted (or replaced) since it was started has no name any more, but the kernel
  // still opens it through the link itself.
  if (struct stat st; directly && ::stat("/proc/self/exe", &st) == 0 && S_ISREG(st.st_mode)) {
    std::snprintf(program_path_, sizeof program_path_, "/proc/self/exe");
    return program_path_;
  }
  if (MappedProgramFile(program_path_, sizeof program_path_)) return program_path_;
  // The path the program was started by, made absolute; the C library's loader puts the
  // program's own there when it is started through the loader.
  const char* started_as = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started_as != nullptr && realpath(started_as, program_path_) != nullptr) return program_path_;
  ssize_t n = readlink("/proc/self/exe", program_path_, PATH_MAX);
  if (n > 0) {
    program_path_[n] = 0;
    return program_path_;
  }
#endif
  program_path_[0] = 0;
  return program_path_;
}

const char* TargetName() {
#if defined(__linux__) && defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__linux__) && defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__linux__)
  return "linux";
#elif defined(__APPLE__)
  return "macos";
#else
  return "unix";
#endif
}

void ExitProgram(int code) {
  // The program's last screen (cleared, in the start-up colours) is shown before the terminal
  // is given back: a terminal without an alternate screen keeps it.
  Present();
  terminal::RestoreTerminal();
  std::exit(code);
}

const char* ShownProgramName() {
  static char shown[PATH_MAX * 4];
  EscapeText(ProgramName(), shown, sizeof shown);
  return shown;
}

const char* ScreenProgramName() {
  static char shown[PATH_MAX];
  posix::Utf8NameToCp437(ProgramName(), shown, sizeof shown);
  return shown;
}

void SayOnStandardError(const char* message) {
  static char shown_message[1024];
  EscapeText(message, shown_message, sizeof shown_message);
  std::fprintf(stderr, "%s: %s\n", ShownProgramName(), shown_message);
}

void FailProgram(int code, const char* file, const char* message) {
  terminal::RestoreTerminal();
  if (message == nullptr) message = std::strerror(code);
  // The file's name (the program's own path, chosen by whoever named the file) and the message
  // (which may quote TERM) reach the terminal only as visible escapes.
  static char shown_file[PATH_MAX * 4];
  static char shown_message[1024];
  const char* shown_name = ShownProgramName();
  EscapeText(message, shown_message, sizeof shown_message);
  if (file != nullptr) {
    EscapeText(file, shown_file, sizeof shown_file);
    std::fprintf(stderr, "%s: %s: %s\n", shown_name, shown_file, shown_message);
  } else {
    std::fprintf(stderr, "%s: %s\n", shown_name, shown_message);
  }
  std::exit(code);
}

}  // namespace platform
