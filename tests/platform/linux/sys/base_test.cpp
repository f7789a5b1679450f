// tests/platform/linux/sys/base_test.cpp - the freestanding Linux base against what the
// backend expects of the C library: the formatter, the number parsers and the maps scanner,
// addresses and the hosts file, realpath, mkstemp, memory and a signal handler's way back.
//
// Built by cmake/stub/CMakeLists.txt like the stub itself (no C library, the base's headers),
// so it runs on each target (aarch64 under qemu). Usage: selfdoc-base-test EMPTY_FOLDER
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Shared by Check and by the table loops that report for themselves; main turns it into the exit
// status.
int failures = 0;

// A failed check is counted and printed, then the run goes on. Code that needs the checked result
// to hold must guard itself, as the tests of found and block do.
void Check(bool ok, const char* what, int line) {
  if (ok) return;
  ++failures;
  fprintf(stderr, "base_test.cpp:%d: %s\n", line, what);
}
// A macro, so that the message carries the condition's own text and the caller's line. The
// condition is evaluated once, so calls with side effects can stand inside it.
#define CHECK(condition) Check((condition), #condition, __LINE__)

bool Same(const char* a, const char* b) {
  return strcmp(a, b) == 0;
}

// Each case wraps its call in a lambda without captures, which converts to a plain function
// pointer. That lets every row have its own argument list while one loop compares the results.
void Formats() {
  struct Case {
    const char* want;
    int (*make)(char*, size_t);
  };
  // The forms the backend and the terminal descriptions' parameters use (%d %02x %3d ...).
  const Case cases[] = {
      {"42", [](char* o, size_t n) { return snprintf(o, n, "%d", 42); }},
      {"-7|  -7|-7  |-007",
       [](char* o, size_t n) { return snprintf(o, n, "%d|%4d|%-4d|%04d", -7, -7, -7, -7); }},
      {"+5| 5|005|  005",
       [](char* o, size_t n) { return snprintf(o, n, "%+d|% d|%.3d|%5.3d", 5, 5, 5, 5); }},
      {"0a|1B|0x1f|017|0",
       [](char* o, size_t n) { return snprintf(o, n, "%02x|%X|%#x|%#o|%x", 10, 27, 31, 15, 0); }},
      {"%4F", [](char* o, size_t n) { return snprintf(o, n, "%%%02X", 0x4f); }},
      {"4294967295|-2147483648",
       [](char* o, size_t n) { return snprintf(o, n, "%u|%d", 0xFFFFFFFFu, INT_MIN); }},
      {"18446744073709551615|-9",
       [](char* o, size_t n) { return snprintf(o, n, "%lu|%ld", ~0ul, -9l); }},
      {"ab|  abc|abc  |x",
       [](char* o, size_t n) {
         return snprintf(o, n, "%.2s|%5s|%-5s|%c", "abc", "abc", "abc", 'x');
       }},
      {"[de]|[   7]",
       [](char* o, size_t n) { return snprintf(o, n, "[%.*s]|[%*d]", 2, "def", 4, 7); }},
      {"(null)",
       [](char* o, size_t n) { return snprintf(o, n, "%s", static_cast<const char*>(nullptr)); }},
  };
  for (const Case& c : cases) {
    // Longer than every expected text, so nothing is cut here and the returned count must equal
    // the text's length.
    char out[64];
    const int n = c.make(out, sizeof out);
    if (!Same(out, c.want) || n != static_cast<int>(strlen(c.want))) {
      ++failures;
      fprintf(stderr, "base_test.cpp: formatted \"%s\" (%d), not \"%s\"\n", out, n, c.want);
    }
  }
  // Cut short, it still says how long the whole text is, and ends the part it keeps.
  char small[6] = "xxxxx";
  // "abcdef-12" has 9 characters; the 6 bytes hold the first 5 and the terminator.
  CHECK(snprintf(small, sizeof small, "%s-%d", "abcdef", 12) == 9);
  CHECK(Same(small, "abcde"));
  // With size 0 nothing is written, so a null buffer is allowed and the call only measures.
  CHECK(snprintf(nullptr, 0, "%d", 12345) == 5);
}

void Numbers() {
  char* end = nullptr;
  CHECK(strtol("  -123x", &end, 10) == -123 && *end == 'x');
  CHECK(strtoul("0x1F", &end, 16) == 31 && *end == 0);
  // Base 0 takes the base from the prefix: 0x means 16, a leading 0 means 8.
  CHECK(strtol("0x10", nullptr, 0) == 16 && strtol("010", nullptr, 0) == 8);
  // Without any digit the end pointer goes back to the start of the text, which tells "no number"
  // from a real 0.
  CHECK(strtol("zz", &end, 10) == 0 && Same(end, "zz"));
  // strtol sets errno on overflow but does not clear it on success, so it is zeroed before each
  // such check.
  errno = 0;
  CHECK(strtol("99999999999999999999", nullptr, 10) == LONG_MAX && errno == ERANGE);
  errno = 0;
  CHECK(strtol("-99999999999999999999", nullptr, 10) == LONG_MIN && errno == ERANGE);
  CHECK(atoi("631") == 631 && atoi("+8") == 8 && atol("-5") == -5);

  // A line of /proc/self/maps, as the program's own file is found in it.
  unsigned long start = 0, finish = 0;
  int name_at = 0;
  const char* line = "00400000-0041a000 r-xp 00000000 08:01 1234   /tmp/a doc\n";
  // The count is 2 because neither the suppressed %*s fields nor %n are counted. The four skipped
  // fields are the permissions, offset, device and inode; the blank before %n eats the padding, so
  // name_at lands on the path, which may itself hold a space.
  CHECK(sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &start, &finish, &name_at) == 2);
  CHECK(start == 0x400000 && finish == 0x41a000 && Same(line + name_at, "/tmp/a doc\n"));
  // Cleared so that the offset from the line before cannot stand in for one that was not stored.
  name_at = 0;
  const char* anonymous = "7ffd1000-7ffd2000 rw-p 00000000 00:00 0\n";
  CHECK(sscanf(anonymous, "%lx-%lx %*s %*s %*s %*s %n", &start, &finish, &name_at) == 2);
  // With no path, the blank before %n takes the newline too, and name_at points at the terminator:
  // an empty name.
  CHECK(anonymous[name_at] == 0);
  CHECK(sscanf("zz", "%lx-%lx", &start, &finish) == 0);
}

void Strings() {
  CHECK(Same(strerror(ENOENT), "No such file or directory"));
  CHECK(Same(strerror(EACCES), "Permission denied"));
  CHECK(Same(strerror(ENOSPC), "No space left on device"));
  CHECK(Same(strerror(4000), "Unknown error 4000"));
  CHECK(strncasecmp("ServerName x", "servername", 10) == 0 && strcasecmp("a", "B") < 0);
  CHECK(Same(strstr("one two", "tw"), "two") && strstr("one", "x") == nullptr);
  CHECK(strcspn("abc def", " \t") == 3 && strspn("  x", " ") == 2);
  CHECK(Same(strrchr("a/b/c", '/'), "/c") && strchr("abc", 0) != nullptr);
  char moved[] = "abcdef";
  // The ranges overlap. A plain forward copy would read bytes it had already overwritten and give
  // "ababab"; the move back below would likewise go wrong if copied from the end.
  memmove(moved + 2, moved, 4);
  CHECK(Same(moved, "ababcd"));
  memmove(moved, moved + 2, 4);
  CHECK(Same(moved, "abcdcd"));
  char padded[6];
  // strncpy fills the rest of the buffer with zeros, so the last byte is set although the array
  // started uninitialised.
  strncpy(padded, "ab", sizeof padded);
  CHECK(padded[1] == 'b' && padded[2] == 0 && padded[5] == 0);
}

void Addresses(const char* folder) {
  struct Case {
    int family;
    const char* text;
    int result;
    uint8_t bytes[16];
  };
  // Bytes are in network order, and a refused text leaves them empty. In "fe80::1:2" each group
  // fills two bytes, so the address ends in 0, 1, 0, 2.
  const Case cases[] = {
      {AF_INET, "127.0.0.1", 1, {127, 0, 0, 1}},
      {AF_INET, "192.168.1.255", 1, {192, 168, 1, 255}},
      {AF_INET, "256.0.0.1", 0, {}},
      {AF_INET, "1.2.3", 0, {}},
      {AF_INET, "1.2.3.4.", 0, {}},
      {AF_INET, "01.2.3.4", 0, {}},
      {AF_INET, "localhost", 0, {}},
      {AF_INET6, "::1", 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {AF_INET6, "::", 1, {}},
      {AF_INET6, "fe80::1:2", 1, {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2}},
      {AF_INET6, "1:2:3:4:5:6:7:8", 1, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}},
      {AF_INET6, "::ffff:10.0.0.1", 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 0, 0, 1}},
      {AF_INET6, "1::2::3", 0, {}},
      {AF_INET6, "1:2:3:4:5:6:7", 0, {}},
      {AF_INET6, "1:2:3:4:5:6:7:8:9", 0, {}},
      {AF_INET6, "12345::", 0, {}},
      {AF_INET6, ":1::", 0, {}},
  };
  for (const Case& c : cases) {
    uint8_t out[16] = {};
    const int result = inet_pton(c.family, c.text, out);
    const size_t size = c.family == AF_INET ? 4 : 16;
    // The bytes count only when the text was accepted: 4 for IPv4, 16 for IPv6.
    if (result != c.result || (result == 1 && memcmp(out, c.bytes, size) != 0)) {
      ++failures;
      fprintf(stderr, "base_test.cpp: inet_pton(\"%s\") gave %d\n", c.text, result);
    }
  }

  // A server named in the hosts file; a name the file lacks is not found.
  char hosts[PATH_MAX];
  snprintf(hosts, sizeof hosts, "%s/hosts", folder);
  // O_EXCL makes this fail if the file is already there, so each run needs a fresh folder.
  const int fd = open(hosts, O_WRONLY | O_CREAT | O_EXCL, 0600);
  const char text[] =
      "# the printers\n127.0.0.1\tlocalhost\n10.1.2.3  print-server  Printer # the office\n"
      "fd00::7 print6\n";
  CHECK(fd >= 0 && write(fd, text, sizeof text - 1) == static_cast<ssize_t>(sizeof text - 1));
  close(fd);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // "printer" has to match the alias "Printer", so names are compared without regard to case.
  CHECK(linux_base_getaddrinfo(hosts, "printer", "631", &hints, &found) == 0 && found != nullptr);
  if (found != nullptr) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    CHECK(found->ai_family == AF_INET && v4->sin_port == htons(631));
    CHECK(ntohl(v4->sin_addr.s_addr) == 0x0a010203 && found->ai_next == nullptr);
  }
  CHECK(linux_base_getaddrinfo(hosts, "print6", "80", &hints, &found) == 0 &&
        found->ai_family == AF_INET6);
  hints.ai_family = AF_INET;
  // The same name as above, but its only address is IPv6 and the hints now ask for IPv4.
  CHECK(linux_base_getaddrinfo(hosts, "print6", "80", &hints, &found) == EAI_NONAME);
  // "office" stands only after a #, so it is comment text and not a name.
  CHECK(linux_base_getaddrinfo(hosts, "office", "631", &hints, &found) == EAI_NONAME);
  // A numeric address needs no line in the hosts file; the failure comes from the port, which is
  // not a number.
  CHECK(linux_base_getaddrinfo(hosts, "10.9.8.7", "x", &hints, &found) == EAI_SERVICE);
}

void Paths(const char* folder) {
  char base[PATH_MAX];
  // Resolved first, so the expected paths built on base hold no links even if the folder was given
  // through one.
  CHECK(realpath(folder, base) != nullptr && base[0] == '/');
  char path[PATH_MAX], link[PATH_MAX], out[PATH_MAX], want[PATH_MAX];
  snprintf(path, sizeof path, "%s/dir", base);
  CHECK(syscall(SYS_mkdirat, AT_FDCWD, path, 0700) == 0);
  snprintf(path, sizeof path, "%s/dir/file", base);
  close(open(path, O_WRONLY | O_CREAT | O_EXCL, 0600));
  // A relative link, a link to a link, and a link back up.
  snprintf(link, sizeof link, "%s/to-file", base);
  // A relative target is followed from the folder that holds the link, not from the working
  // directory.
  CHECK(syscall(SYS_symlinkat, "dir/file", AT_FDCWD, link) == 0);
  snprintf(link, sizeof link, "%s/dir/up", base);
  CHECK(syscall(SYS_symlinkat, "..", AT_FDCWD, link) == 0);
  snprintf(link, sizeof link, "%s/again", base);
  CHECK(syscall(SYS_symlinkat, "to-file", AT_FDCWD, link) == 0);
  snprintf(link, sizeof link, "%s/loop", base);
  CHECK(syscall(SYS_symlinkat, "loop", AT_FDCWD, link) == 0);
  snprintf(want, sizeof want, "%s/dir/file", base);

  // All four end at dir/file. In the second, dir/up leads back to base, and then dir, "." and file
  // follow; the third adds doubled slashes and a link reached through another.
  const char* resolving[] = {"/again", "/dir/up/dir/./file", "//dir//up/to-file",
                             "/dir/../dir/file"};
  for (const char* tail : resolving) {
    snprintf(path, sizeof path, "%s%s", base, tail);
    if (realpath(path, out) == nullptr || !Same(out, want)) {
      ++failures;
      fprintf(stderr, "base_test.cpp: realpath(\"%s\") is not \"%s\"\n", path, want);
    }
  }
  CHECK(realpath("/", out) != nullptr && Same(out, "/"));
  snprintf(path, sizeof path, "%s/missing/x", base);
  errno = 0;
  CHECK(realpath(path, out) == nullptr && errno == ENOENT);
  snprintf(path, sizeof path, "%s/dir/file/x", base);
  errno = 0;
  CHECK(realpath(path, out) == nullptr && errno == ENOTDIR);
  snprintf(path, sizeof path, "%s/loop", base);
  errno = 0;
  CHECK(realpath(path, out) == nullptr && errno == ELOOP);

  // Two names from one template are two new files, each made here.
  char first[PATH_MAX], second[PATH_MAX];
  snprintf(first, sizeof first, "%s/.doc.XXXXXX", base);
  // mkstemp writes the chosen name over the X's, so the second call needs its own copy of the
  // template.
  memcpy(second, first, sizeof first);
  const int a = mkstemp(first), b = mkstemp(second);
  CHECK(a >= 0 && b >= 0 && !Same(first, second) && strncmp(first, second, strlen(base)) == 0);
  struct stat st;
  CHECK(fstat(a, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) == 0600);
  close(a);
  close(b);
  char bad[] = "/tmp/noXXXX";
  // The template must end in six X's; four are refused.
  CHECK(mkstemp(bad) == -1 && errno == EINVAL);
}

// The clock runs forward, and the calendar one is of this century.
void Clock() {
  timespec first{}, raw{}, second{};
  CHECK(clock_gettime(CLOCK_MONOTONIC, &first) == 0);
  // The kernel is asked directly between two library calls, so the three readings must come in
  // order if both use the same clock.
  CHECK(syscall(SYS_clock_gettime, static_cast<long>(CLOCK_MONOTONIC), &raw) == 0);
  CHECK(clock_gettime(CLOCK_MONOTONIC, &second) == 0);
  const auto ns = [](const timespec& t) { return t.tv_sec * 1000000000L + t.tv_nsec; };
  CHECK(ns(first) <= ns(raw) && ns(raw) <= ns(second) && ns(second) - ns(first) < 1000000000L);
  CHECK(first.tv_nsec >= 0 && first.tv_nsec < 1000000000L);
  CHECK(time(nullptr) > 1600000000L);
}

// Written by the handler and read by the main flow; volatile makes each check read it again after
// raise.
volatile sig_atomic_t handled_ = 0;

void Memory() {
  auto* block = static_cast<unsigned char*>(malloc(100000));
  CHECK(block != nullptr && reinterpret_cast<uintptr_t>(block) % 16 == 0);
  if (block != nullptr) {
    // The C standard does not promise zeroed memory from malloc; this holds the base to it for a
    // fresh block.
    CHECK(block[0] == 0 && block[99999] == 0);
    memset(block, 0xAB, 100000);
    CHECK(block[99999] == 0xAB);
  }
  free(block);
  free(nullptr);
  // "PAT" is a prefix of "PATH", so the lookup must compare the whole name up to the equals sign.
  // The run needs PATH in its environment.
  CHECK(getenv("PATH") != nullptr && getenv("PAT") == nullptr &&
        getenv("NO_SUCH_NAME_HERE") == nullptr);
}

void Signals() {
  // The handler returns through the base's restorer; the program goes on after raise.
  struct sigaction action {};
  action.sa_handler = [](int sig) { handled_ = sig; };
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  CHECK(sigaction(SIGUSR1, &action, &before) == 0 && before.sa_handler == SIG_DFL);
  CHECK(raise(SIGUSR1) == 0 && handled_ == SIGUSR1);
  // A real-time signal is the program's too: no C library keeps it.
  handled_ = 0;
  CHECK(sigaction(SIGRTMIN, &action, nullptr) == 0 && raise(SIGRTMIN) == 0 && handled_ == SIGRTMIN);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGUSR1);
  CHECK(sigismember(&set, SIGUSR1) == 1 && sigismember(&set, SIGUSR2) == 0);
  handled_ = 0;
  sigset_t old;
  // While blocked, the raised signal stays pending and the handler does not run. Putting the old
  // mask back delivers it before sigprocmask returns, so handled_ can be checked at once.
  sigprocmask(SIG_BLOCK, &set, &old);
  raise(SIGUSR1);
  CHECK(handled_ == 0);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  CHECK(handled_ == SIGUSR1);
  // signal returns the handler it replaces, here still the one set by sigaction.
  CHECK(signal(SIGUSR1, SIG_IGN) == action.sa_handler);
}

}  // namespace

// Exits with 2 on wrong usage, 1 if any check failed and 0 otherwise. Addresses and Paths share
// the folder, so the names they create there must stay distinct.
int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s EMPTY_FOLDER\n", argv[0]);
    return 2;
  }
  Formats();
  Numbers();
  Strings();
  Addresses(argv[1]);
  Paths(argv[1]);
  Memory();
  Clock();
  Signals();
  if (failures == 0) fprintf(stdout, "base_test: passed\n");
  return failures == 0 ? 0 : 1;
}
