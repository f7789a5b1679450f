// platform/linux/sys/start.cpp - the program's entry without a C library: the stack the kernel
// hands over (arguments, environment, auxiliary vector), the constructors, and the way out.
#include <signal.h>
#include <sys/auxv.h>
#include <cstdlib>

#include "platform/linux/sys/raw.hpp"

extern "C" {

char** environ = nullptr;
int linux_base_errno = 0;
// The C++ runtime's handle for destructors of static objects; one program, one handle.
void* __dso_handle = &__dso_handle;

// The kernel enters here with the stack as it laid it out; the stack pointer is handed on.
#if defined(__x86_64__)
__asm__(
    ".text\n"
    ".global _start\n"
    ".type _start,@function\n"
    "_start:\n"
    "  xor %ebp, %ebp\n"
    "  mov %rsp, %rdi\n"
    "  and $-16, %rsp\n"
    "  call linux_base_start\n"
    "  hlt\n");
#else
__asm__(
    ".text\n"
    ".global _start\n"
    ".type _start,%function\n"
    "_start:\n"
    "  mov x29, #0\n"
    "  mov x30, #0\n"
    "  mov x0, sp\n"
    "  bl linux_base_start\n"
    "  brk #0\n");
#endif

extern void (*__preinit_array_start[])(int, char**, char**) __attribute__((weak));
extern void (*__preinit_array_end[])(int, char**, char**) __attribute__((weak));
extern void (*__init_array_start[])(int, char**, char**) __attribute__((weak));
extern void (*__init_array_end[])(int, char**, char**) __attribute__((weak));

// The program's main, reached by its symbol: C++ does not let a program name main itself.
int linux_base_main(int argc, char** argv, char** envp) __asm__("main");

}  // extern "C"

namespace {

unsigned long* auxv_ = nullptr;

// What atexit and the static objects' destructors registered, run last first by exit.
struct AtExit {
  void (*function)(void*);
  void* argument;
};
constexpr int kAtExitCapacity = 16;
AtExit at_exit_[kAtExitCapacity];
int at_exit_count_ = 0;

void CallPlain(void* function) {
  reinterpret_cast<void (*)()>(function)();
}

}  // namespace

extern "C" {

[[noreturn]] __attribute__((used)) void linux_base_start(long* stack) {
  const int argc = static_cast<int>(stack[0]);
  char** argv = reinterpret_cast<char**>(stack + 1);
  char** envp = argv + argc + 1;
  environ = envp;
  char** p = envp;
  while (*p != nullptr)
    ++p;
  auxv_ = reinterpret_cast<unsigned long*>(p + 1);
  for (auto f = __preinit_array_start; f < __preinit_array_end; ++f)
    (*f)(argc, argv, envp);
  for (auto f = __init_array_start; f < __init_array_end; ++f)
    (*f)(argc, argv, envp);
  exit(linux_base_main(argc, argv, envp));
}

unsigned long getauxval(unsigned long type) {
  for (unsigned long* a = auxv_; a != nullptr && a[0] != AT_NULL; a += 2)
    if (a[0] == type) return a[1];
  errno = ENOENT;
  return 0;
}

char* getenv(const char* name) {
  if (name == nullptr || environ == nullptr) return nullptr;
  const size_t length = strlen(name);
  for (char** e = environ; *e != nullptr; ++e)
    if (strncmp(*e, name, length) == 0 && (*e)[length] == '=') return *e + length + 1;
  return nullptr;
}

int __cxa_atexit(void (*function)(void*), void* argument, void*) {
  if (at_exit_count_ == kAtExitCapacity) return -1;
  at_exit_[at_exit_count_++] = AtExit{function, argument};
  return 0;
}

int atexit(void (*function)()) {
  return __cxa_atexit(CallPlain, reinterpret_cast<void*>(function), nullptr);
}

void exit(int code) {
  while (at_exit_count_ > 0) {
    const AtExit last = at_exit_[--at_exit_count_];
    last.function(last.argument);
  }
  linux_base::FlushAll();
  _exit(code);
}

void _exit(int code) {
  for (;;)
    linux_base::RawCall(SYS_exit_group, code);
}

void abort() {
  sigset_t set = 1ul << (SIGABRT - 1);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  signal(SIGABRT, SIG_DFL);
  raise(SIGABRT);
  _exit(127);
}

// A pure virtual function called: a fault of the program itself.
void __cxa_pure_virtual() {
  abort();
}

}  // extern "C"
