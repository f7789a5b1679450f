// platform/freestanding/memory_routines.cpp - the C library's memory routines for the builds
// that link no C library and want them small: the DOS program and the web module.
//
// The compiler calls these for the copies, fills and comparisons it does not expand itself, so
// each is a plain byte loop (the builds take -fno-builtin or its like, so the loops are not
// turned back into calls of themselves). The Linux stubs' base has faster ones of its own.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  const auto* s = static_cast<const uint8_t*>(from);
  while (n-- != 0)
    *d++ = *s++;
  return to;
}

void* memmove(void* to, const void* from, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  const auto* s = static_cast<const uint8_t*>(from);
  if (d < s) return memcpy(to, from, n);
  while (n-- != 0)
    d[n] = s[n];
  return to;
}

void* memset(void* to, int value, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  while (n-- != 0)
    *d++ = static_cast<uint8_t>(value);
  return to;
}

int memcmp(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}
}
