// platform/linux/sys/strings.cpp - the C library's byte and string functions, the number
// parsers and the error texts, for the stubs' freestanding base.
//
// Built without the compiler turning the copy loops back into calls of memcpy and memset
// (cmake/stub/CMakeLists.txt), which here would call themselves.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
#if defined(__x86_64__)
  // The three registers are both inputs and outputs, since the instruction moves the pointers on
  // and counts n down to zero; the memory clobber tells the compiler that bytes change behind its
  // back. The copy runs upward because the calling convention keeps the direction flag clear, and
  // memmove depends on that order.
  __asm__ volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
#else
  // Whole words first, then up to seven single bytes: n = 19 takes two words and three bytes. The
  // fixed size of 8 lets the compiler emit one load and one store, which also copes with unaligned
  // addresses.
  for (; n >= 8; n -= 8, d += 8, s += 8)
    __builtin_memcpy(d, s, 8);
  while (n-- > 0)
    *d++ = *s++;
#endif
  return to;
}

void* memmove(void* to, const void* from, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (d == s || n == 0) return to;
  // Copying upward is right when the target starts below the source, as each byte is read before
  // the write position reaches it, and when the target starts at or past the source's end, where
  // nothing overlaps. What remains is a target inside the source, which must be copied from the
  // end.
  if (d < s || d >= s + n) return memcpy(to, from, n);
  // From the end, a word at a time (the screen writer moves its rows down by a scroll): each
  // word is read whole before a byte of it can be overwritten.
  for (; n >= 8; n -= 8) {
    uint64_t word;
    // With s at 0, d at 3 and n = 10, the word from 2..9 goes to 5..12, leaving source bytes 0 and
    // 1 untouched for the byte loop below, which puts them at 3 and 4.
    __builtin_memcpy(&word, s + n - 8, 8);
    __builtin_memcpy(d + n - 8, &word, 8);
  }
  while (n-- > 0)
    d[n] = s[n];
  return to;
}

void* memset(void* to, int c, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
#if defined(__x86_64__)
  __asm__ volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(c) : "memory");
#else
  // The multiplication repeats the low byte of c in all eight places: 0x20 becomes
  // 0x2020202020202020. The cast comes first so that higher bits of c, or a negative c, cannot
  // spill into neighbouring bytes.
  const uint64_t word = 0x0101010101010101ull * static_cast<unsigned char>(c);
  for (; n >= 8; n -= 8, d += 8)
    __builtin_memcpy(d, &word, 8);
  while (n-- > 0)
    *d++ = static_cast<unsigned char>(c);
#endif
  return to;
}

int memcmp(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  // Bytes compare as unsigned, so 0x80 sorts after 0x7F whatever the sign of char. The result is
  // the difference of the first unequal pair, not just -1 or 1.
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] - y[i];
  return 0;
}

void* memchr(const void* s, int c, size_t n) {
  const auto* p = static_cast<const unsigned char*>(s);
  for (size_t i = 0; i < n; ++i)
    if (p[i] == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p + i);
  return nullptr;
}

void* memmem(const void* haystack, size_t n, const void* needle, size_t m) {
  const auto* h = static_cast<const unsigned char*>(haystack);
  // An empty needle matches at the start; returning here also keeps the loop from reading a first
  // needle byte that does not exist.
  if (m == 0) return const_cast<unsigned char*>(h);
  // Written as i + m <= n rather than i <= n - m, because the unsigned subtraction would wrap for
  // a needle longer than the haystack; this way the loop simply does not run. The first byte is
  // tested before memcmp to spare a call at most positions.
  for (size_t i = 0; i + m <= n; ++i)
    if (h[i] == *static_cast<const unsigned char*>(needle) && memcmp(h + i, needle, m) == 0)
      return const_cast<unsigned char*>(h + i);
  return nullptr;
}

size_t strlen(const char* s) {
  const char* p = s;
  while (*p != 0)
    ++p;
  return static_cast<size_t>(p - s);
}

size_t strnlen(const char* s, size_t n) {
  size_t i = 0;
  // The bound is tested before the byte, so s[n] is never read and s needs no terminator within n
  // bytes.
  while (i < n && s[i] != 0)
    ++i;
  return i;
}

int strncmp(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    // Equal bytes that are both zero end the comparison with 0; without that test it would read on
    // past both terminators.
    if (x != y || x == 0) return x - y;
  }
  return 0;
}

int strcmp(const char* a, const char* b) {
  // The bound is out of reach, so only a difference or the terminator ends the loop.
  return strncmp(a, b, SIZE_MAX);
}

// Only ASCII letters change; bytes from 0x80 up compare as they are, whatever the locale.
static int Lower(int c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

int strncasecmp(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const int x = Lower(static_cast<unsigned char>(a[i]));
    const int y = Lower(static_cast<unsigned char>(b[i]));
    if (x != y || x == 0) return x - y;
  }
  return 0;
}

int strcasecmp(const char* a, const char* b) {
  return strncasecmp(a, b, SIZE_MAX);
}

char* strchr(const char* s, int c) {
  for (;; ++s) {
    // The match is tested before the end, so looking for 0 returns the terminator's address
    // instead of null. strspn has to allow for this.
    if (*s == static_cast<char>(c)) return const_cast<char*>(s);
    if (*s == 0) return nullptr;
  }
}

char* strrchr(const char* s, int c) {
  const char* found = nullptr;
  for (;; ++s) {
    // Keeps the latest match and goes on to the end; a search for 0 records the terminator itself
    // before returning.
    if (*s == static_cast<char>(c)) found = s;
    if (*s == 0) return const_cast<char*>(found);
  }
}

char* strstr(const char* haystack, const char* needle) {
  return static_cast<char*>(memmem(haystack, strlen(haystack), needle, strlen(needle)));
}

size_t strcspn(const char* s, const char* reject) {
  size_t n = 0;
  while (s[n] != 0 && strchr(reject, s[n]) == nullptr)
    ++n;
  return n;
}

size_t strspn(const char* s, const char* accept) {
  size_t n = 0;
  // The test for zero is needed: strchr finds the terminator of accept, so a zero byte would count
  // as accepted and the scan would leave the string.
  while (s[n] != 0 && strchr(accept, s[n]) != nullptr)
    ++n;
  return n;
}

char* strcpy(char* to, const char* from) {
  return static_cast<char*>(memcpy(to, from, strlen(from) + 1));
}

char* strncpy(char* to, const char* from, size_t n) {
  // At most n bytes of from are looked at. With n = 8, "abc" gives three bytes and five zeros; a
  // text of 8 bytes or more fills the field and leaves no terminator.
  const size_t length = strnlen(from, n);
  memcpy(to, from, length);
  memset(to + length, 0, n - length);
  return to;
}

char* strcat(char* to, const char* from) {
  strcpy(to + strlen(to), from);
  return to;
}

// The digits of an integer in base (0: by its prefix), saturated at limit; the sign is told
// apart so that each caller clamps to its own type.
static unsigned long long ParseDigits(const char* s, char** end, int base, bool* negative,
                                      unsigned long long limit) {
  const char* p = s;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    ++p;
  *negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // The prefix is taken only when a hex digit follows. Otherwise "0xg" is read as the number 0,
  // with end left at the x.
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] | 0x20) == 'x' &&
      ((p[2] >= '0' && p[2] <= '9') || ((p[2] | 0x20) >= 'a' && (p[2] | 0x20) <= 'f'))) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    // The leading 0 is not skipped: it is parsed as an octal digit, so a lone "0" still counts as
    // a number.
    base = *p == '0' ? 8 : 10;
  }
  unsigned long long value = 0;
  bool any = false, over = false;
  for (;; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9') {
      digit = *p - '0';
    } else if ((*p | 0x20) >= 'a' && (*p | 0x20) <= 'z') {
      digit = (*p | 0x20) - 'a' + 10;
    } else {
      break;
    }
    // Ends at the first digit too large for the base, so "09" in base 0 gives 0 and stops at the
    // 9.
    if (digit >= base) break;
    any = true;
    // Asks whether value * base + digit would pass limit without computing it, which could wrap.
    // After an overflow the loop still walks the remaining digits, so that end lands behind the
    // whole number.
    if (value > (limit - static_cast<unsigned>(digit)) / static_cast<unsigned>(base)) over = true;
    if (!over) value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
  }
  // Without a single digit, end goes back to the very start, before blanks and sign, which is how
  // a caller tells "no number" from 0.
  if (end != nullptr) *end = const_cast<char*>(any ? p : s);
  if (over) {
    errno = ERANGE;
    return limit;
  }
  return value;
}

long long strtoll(const char* s, char** end, int base) {
  bool negative;
  // The limit is one above LLONG_MAX, the magnitude of LLONG_MIN, so that "-9223372036854775808"
  // parses without an error. The same digits without the minus are caught below.
  const unsigned long long v = ParseDigits(s, end, base, &negative, 1ull + LLONG_MAX);
  if (!negative && v > static_cast<unsigned long long>(LLONG_MAX)) {
    errno = ERANGE;
    return LLONG_MAX;
  }
  // Negated while unsigned, since the magnitude of LLONG_MIN has no positive long long.
  return negative ? static_cast<long long>(0 - v) : static_cast<long long>(v);
}

long strtol(const char* s, char** end, int base) {
  return strtoll(s, end, base);  // long is long long on both machines
}

unsigned long long strtoull(const char* s, char** end, int base) {
  bool negative;
  const unsigned long long v = ParseDigits(s, end, base, &negative, ULLONG_MAX);
  return negative ? 0 - v : v;
}

unsigned long strtoul(const char* s, char** end, int base) {
  return strtoull(s, end, base);
}

int atoi(const char* s) {
  return static_cast<int>(strtol(s, nullptr, 10));
}

long atol(const char* s) {
  return strtol(s, nullptr, 10);
}

int abs(int v) {
  return v < 0 ? -v : v;
}

long labs(long v) {
  return v < 0 ? -v : v;
}

// The texts of the errors a reader can meet (files, memory, the terminal, the print server), one
// behind the other, each after its number in one byte (octal): no table of pointers.
char* strerror(int error) {
  static const char kTexts[] =
      "\001Operation not permitted\0"                   // EPERM
      "\002No such file or directory\0"                 // ENOENT
      "\004Interrupted system call\0"                   // EINTR
      "\005Input/output error\0"                        // EIO
      "\006No such device or address\0"                 // ENXIO
      "\011Bad file descriptor\0"                       // EBADF
      "\013Resource temporarily unavailable\0"          // EAGAIN
      "\014Cannot allocate memory\0"                    // ENOMEM
      "\015Permission denied\0"                         // EACCES
      "\020Device or resource busy\0"                   // EBUSY
      "\021File exists\0"                               // EEXIST
      "\022Invalid cross-device link\0"                 // EXDEV
      "\023No such device\0"                            // ENODEV
      "\024Not a directory\0"                           // ENOTDIR
      "\025Is a directory\0"                            // EISDIR
      "\026Invalid argument\0"                          // EINVAL
      "\027Too many open files in system\0"             // ENFILE
      "\030Too many open files\0"                       // EMFILE
      "\031Inappropriate ioctl for device\0"            // ENOTTY
      "\032Text file busy\0"                            // ETXTBSY
      "\033File too large\0"                            // EFBIG
      "\034No space left on device\0"                   // ENOSPC
      "\035Illegal seek\0"                              // ESPIPE
      "\036Read-only file system\0"                     // EROFS
      "\040Broken pipe\0"                               // EPIPE
      "\042Numerical result out of range\0"             // ERANGE
      "\044File name too long\0"                        // ENAMETOOLONG
      "\046Function not implemented\0"                  // ENOSYS
      "\050Too many levels of symbolic links\0"         // ELOOP
      "\113Value too large for defined data type\0"     // EOVERFLOW
      "\141Address family not supported by protocol\0"  // EAFNOSUPPORT
      "\143Cannot assign requested address\0"           // EADDRNOTAVAIL
      "\144Network is down\0"                           // ENETDOWN
      "\145Network is unreachable\0"                    // ENETUNREACH
      "\147Software caused connection abort\0"          // ECONNABORTED
      "\150Connection reset by peer\0"                  // ECONNRESET
      "\153Transport endpoint is not connected\0"       // ENOTCONN
      "\156Connection timed out\0"                      // ETIMEDOUT
      "\157Connection refused\0"                        // ECONNREFUSED
      "\161No route to host\0"                          // EHOSTUNREACH
      "\163Operation now in progress\0"                 // EINPROGRESS
      "\172Disk quota exceeded\0"                       // EDQUOT
      "";
  // Answered apart, because a zero in the number's place marks the end of the table: the closing
  // empty string supplies it.
  if (error == 0) return const_cast<char*>("Success");
  // Each step passes the number byte, the text and its terminator: from entry 1 that is 1 + 23 + 1
  // = 25 bytes, landing on the number 2.
  for (const char* t = kTexts; *t != 0; t += strlen(t) + 1)
    if (static_cast<unsigned char>(*t) == error) return const_cast<char*>(t + 1);
  // One buffer serves all unknown numbers, so a later call overwrites an earlier text. The
  // longest, with a sign and ten digits, takes 26 bytes.
  static char unknown[32];
  snprintf(unknown, sizeof unknown, "Unknown error %d", error);
  return unknown;
}

}  // extern "C"
