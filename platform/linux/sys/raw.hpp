// platform/linux/sys/raw.hpp - one system call, made with the machine's own instruction, and
// the kernel's error convention turned into errno.
#pragma once

#include <sys/syscall.h>
#include <cerrno>

namespace linux_base {

inline long RawCall(long number, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0,
                    long f = 0) {
#if defined(__x86_64__)
  long result;
  register long r10 __asm__("r10") = d;
  register long r8 __asm__("r8") = e;
  register long r9 __asm__("r9") = f;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
                   : "rcx", "r11", "memory");
  return result;
#else
  register long x8 __asm__("x8") = number;
  register long x0 __asm__("x0") = a;
  register long x1 __asm__("x1") = b;
  register long x2 __asm__("x2") = c;
  register long x3 __asm__("x3") = d;
  register long x4 __asm__("x4") = e;
  register long x5 __asm__("x5") = f;
  __asm__ volatile("svc 0"
                   : "+r"(x0)
                   : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4), "r"(x5)
                   : "memory");
  return x0;
#endif
}

// The kernel answers -errno for a failure: -1 with errno set, as the C library's calls do.
inline long Checked(long result) {
  if (result < 0 && result > -4096) {
    errno = static_cast<int>(-result);
    return -1;
  }
  return result;
}

template <class... Arguments>
inline long Call(long number, Arguments... arguments) {
  return Checked(RawCall(number, ((long)arguments)...));
}

// Flushes the buffered standard output and error (stdio.cpp), at the program's end.
void FlushAll();

}  // namespace linux_base
