// platform/linux/sys/calls.cpp - the system calls the backend makes, under the C library's
// names: files, the terminal, waiting, time, signals and sockets.
//
// Both machines make every file call in its *at form, which is all that aarch64 has.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/linux/sys/raw.hpp"

using linux_base::Call;

extern "C" {

// The way back from a signal handler, which the kernel calls when the handler returns.
void linux_base_restore();
#if defined(__x86_64__)
// Call number 15 is rt_sigreturn on x86-64. The handler's own ret has already taken the return
// address off the stack, so the stack pointer stands at the frame the kernel saved. Written as
// bare assembly because a compiled function could push something first, and the kernel would then
// restore from the wrong place. The hlt faults should the call ever come back.
__asm__(
    ".text\n"
    ".global linux_base_restore\n"
    ".type linux_base_restore,@function\n"
    "linux_base_restore:\n"
    "  mov $15, %eax\n"
    "  syscall\n"
    "  hlt\n");
#else
// The same for aarch64, where 139 is rt_sigreturn and the number goes in x8. The stack pointer
// must still be at the saved frame here, and brk traps if the call returns.
__asm__(
    ".text\n"
    ".global linux_base_restore\n"
    ".type linux_base_restore,%function\n"
    "linux_base_restore:\n"
    "  mov x8, #139\n"
    "  svc 0\n"
    "  brk #0\n");
#endif

// The mode is taken from the argument list only with O_CREAT, since callers leave it out
// otherwise; the kernel then gets 0.
int openat(int dir, const char* path, int flags, ...) {
  __builtin_va_list rest;
  __builtin_va_start(rest, flags);
  const unsigned mode = (flags & O_CREAT) != 0 ? __builtin_va_arg(rest, unsigned) : 0;
  __builtin_va_end(rest);
  return static_cast<int>(Call(SYS_openat, dir, path, flags, mode));
}

// A variadic function cannot hand its arguments on to openat, so the mode is fetched again here by
// the same rule.
int open(const char* path, int flags, ...) {
  __builtin_va_list rest;
  __builtin_va_start(rest, flags);
  const unsigned mode = (flags & O_CREAT) != 0 ? __builtin_va_arg(rest, unsigned) : 0;
  __builtin_va_end(rest);
  return static_cast<int>(Call(SYS_openat, AT_FDCWD, path, flags, mode));
}

// The count stays as wide as the kernel gives it, because a transfer can be longer than an int
// holds. Fewer bytes than asked for is a normal result, and 0 is the end of the file.
ssize_t read(int fd, void* buffer, size_t count) {
  return Call(SYS_read, fd, buffer, count);
}

ssize_t write(int fd, const void* bytes, size_t count) {
  return Call(SYS_write, fd, bytes, count);
}

int close(int fd) {
  return static_cast<int>(Call(SYS_close, fd));
}

off_t lseek(int fd, off_t offset, int whence) {
  return Call(SYS_lseek, fd, offset, whence);
}

int fstat(int fd, struct stat* st) {
  return static_cast<int>(Call(SYS_fstat, fd, st));
}

int fstatat(int dir, const char* path, struct stat* st, int flags) {
  return static_cast<int>(Call(SYS_newfstatat, dir, path, st, flags));
}

int stat(const char* path, struct stat* st) {
  return fstatat(AT_FDCWD, path, st, 0);
}

int lstat(const char* path, struct stat* st) {
  return fstatat(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}

// The argument travels as one long, which is as wide as a register and so has room for a pointer
// too.
int fcntl(int fd, int command, ...) {
  __builtin_va_list rest;
  __builtin_va_start(rest, command);
  const long argument = __builtin_va_arg(rest, long);
  __builtin_va_end(rest);
  return static_cast<int>(Call(SYS_fcntl, fd, command, argument));
}

int ioctl(int fd, unsigned long request, ...) {
  __builtin_va_list rest;
  __builtin_va_start(rest, request);
  void* argument = __builtin_va_arg(rest, void*);
  __builtin_va_end(rest);
  return static_cast<int>(Call(SYS_ioctl, fd, request, argument));
}

// The system call itself has no flags parameter, so the fourth argument is accepted and ignored.
int faccessat(int dir, const char* path, int mode, int) {
  return static_cast<int>(Call(SYS_faccessat, dir, path, mode));
}

int access(const char* path, int mode) {
  return faccessat(AT_FDCWD, path, mode, 0);
}

int unlinkat(int dir, const char* path, int flags) {
  return static_cast<int>(Call(SYS_unlinkat, dir, path, flags));
}

int unlink(const char* path) {
  return unlinkat(AT_FDCWD, path, 0);
}

// With flags of 0, renameat2 acts as plain renameat: an existing target is replaced in one step.
int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  return static_cast<int>(Call(SYS_renameat2, from_dir, from, to_dir, to, 0));
}

int rename(const char* from, const char* to) {
  return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

// The kernel writes no terminating zero and cuts a long target to size without an error. Callers
// must end the text themselves, and take a result equal to size as possibly cut.
ssize_t readlinkat(int dir, const char* path, char* out, size_t size) {
  return Call(SYS_readlinkat, dir, path, out, size);
}

ssize_t readlink(const char* path, char* out, size_t size) {
  return readlinkat(AT_FDCWD, path, out, size);
}

int fchmod(int fd, mode_t mode) {
  return static_cast<int>(Call(SYS_fchmod, fd, mode));
}

int fsync(int fd) {
  return static_cast<int>(Call(SYS_fsync, fd));
}

mode_t umask(mode_t mask) {
  return static_cast<mode_t>(Call(SYS_umask, mask));
}

int pipe2(int fds[2], int flags) {
  return static_cast<int>(Call(SYS_pipe2, fds, flags));
}

int pipe(int fds[2]) {
  return pipe2(fds, 0);
}

int dup(int fd) {
  return static_cast<int>(Call(SYS_dup, fd));
}

// dup3 refuses two equal descriptors with EINVAL, where dup2 must succeed if the descriptor is
// open. F_GETFD makes that check: dup2(5, 5) gives 5 when 5 is open and -1 when it is not.
int dup2(int fd, int to) {
  if (fd == to) return fcntl(fd, F_GETFD) < 0 ? -1 : to;
  return static_cast<int>(Call(SYS_dup3, fd, to, 0));
}

// The system call returns a length, not a pointer, so success is turned into the caller's buffer.
// A buffer too small for the path gives null.
char* getcwd(char* out, size_t size) {
  return Call(SYS_getcwd, out, size) < 0 ? nullptr : out;
}

pid_t getpid() {
  return static_cast<pid_t>(Call(SYS_getpid));
}

uid_t getuid() {
  return static_cast<uid_t>(Call(SYS_getuid));
}

uid_t geteuid() {
  return static_cast<uid_t>(Call(SYS_geteuid));
}

// No Linux call takes more than six arguments and the kernel ignores those a call does not use, so
// six are handed on whatever the number.
long syscall(long number, ...) {
  __builtin_va_list rest;
  __builtin_va_start(rest, number);
  long a[6];
  for (long& v : a)
    v = __builtin_va_arg(rest, long);
  __builtin_va_end(rest);
  return linux_base::Checked(linux_base::RawCall(number, a[0], a[1], a[2], a[3], a[4], a[5]));
}

// --- The terminal.
int tcgetattr(int fd, struct termios* modes) {
  return ioctl(fd, TCGETS, modes);
}

int tcsetattr(int fd, int when, const struct termios* modes) {
  // The request below is computed from when, so a value outside 0 to 2 would become some other
  // ioctl.
  if (when < TCSANOW || when > TCSAFLUSH) {
    errno = EINVAL;
    return -1;
  }
  // The three set requests are consecutive numbers: TCSADRAIN, which is 1, gives 0x5403, the one
  // that waits for pending output first.
  return ioctl(fd, TCSETS + static_cast<unsigned long>(when), modes);
}

// Whatever makes the query fail counts as no terminal, a closed descriptor included.
int isatty(int fd) {
  struct termios modes;
  return tcgetattr(fd, &modes) == 0 ? 1 : 0;
}

// --- Waiting and time.
int poll(struct pollfd* fds, nfds_t count, int timeout_ms) {
  // Milliseconds are split into seconds and nanoseconds: 1500 becomes 1 s and 500000000 ns.
  struct timespec timeout {
    timeout_ms / 1000, (timeout_ms % 1000) * 1000000L
  };
  // A negative timeout passes null, which waits without limit, while 0 only looks. The kernel may
  // write the time left into the structure, which is why it is a local one. The null mask leaves
  // the blocked signals as they are.
  return static_cast<int>(
      Call(SYS_ppoll, fds, count, timeout_ms >= 0 ? &timeout : nullptr, nullptr, sizeof(sigset_t)));
}

// A system call, not the kernel's mapped page (vDSO): its pages would add 8 to 12 kB to the
// program's resident memory for about 0.2 us a call, a few calls a key.
int clock_gettime(clockid_t clock, struct timespec* now) {
  return static_cast<int>(Call(SYS_clock_gettime, clock, now));
}

int nanosleep(const struct timespec* wait, struct timespec* left) {
  return static_cast<int>(Call(SYS_nanosleep, wait, left));
}

// The structure starts at zero, so a failing clock would give time 0 and not a stray value.
time_t time(time_t* now) {
  struct timespec t {};
  clock_gettime(CLOCK_REALTIME, &t);
  if (now != nullptr) *now = t.tv_sec;
  return t.tv_sec;
}

// --- Signals.
int sigaction(int sig, const struct sigaction* action, struct sigaction* before) {
  // The caller's structure is const, so the restorer is added to a copy. Without it the handler
  // would have no way to return on x86-64. A null action only asks for the present one, and is
  // passed on as null.
  struct sigaction given;
  if (action != nullptr) {
    given = *action;
    given.sa_flags |= SA_RESTORER;
    given.sa_restorer = linux_base_restore;
    action = &given;
  }
  // The kernel rejects the call with EINVAL unless this size is its own 8 bytes.
  return static_cast<int>(Call(SYS_rt_sigaction, sig, action, before, sizeof(sigset_t)));
}

// The zeroed structure blocks no further signals during the handler. SA_RESTART lets many
// interrupted calls go on instead of failing with EINTR, and the handler stays installed after it
// runs.
sighandler_t signal(int sig, sighandler_t handler) {
  struct sigaction action {};
  struct sigaction before {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  if (sigaction(sig, &action, &before) != 0) return SIG_ERR;
  return before.sa_handler;
}

int sigemptyset(sigset_t* set) {
  *set = 0;
  return 0;
}

int sigfillset(sigset_t* set) {
  *set = ~0ul;
  return 0;
}

// Signals 1 to 64 use bits 0 to 63 of the set; anything else would shift by an undefined amount.
static bool SignalNumber(int sig) {
  if (sig >= 1 && sig < NSIG) return true;
  errno = EINVAL;
  return false;
}

// Signal n is bit n - 1, so SIGINT, which is 2, sets the value 0x2.
int sigaddset(sigset_t* set, int sig) {
  if (!SignalNumber(sig)) return -1;
  *set |= 1ul << (sig - 1);
  return 0;
}

int sigdelset(sigset_t* set, int sig) {
  if (!SignalNumber(sig)) return -1;
  *set &= ~(1ul << (sig - 1));
  return 0;
}

int sigismember(const sigset_t* set, int sig) {
  if (!SignalNumber(sig)) return -1;
  return (*set >> (sig - 1)) & 1;
}

// A null set changes nothing and only reads the mask into before.
int sigprocmask(int how, const sigset_t* set, sigset_t* before) {
  return static_cast<int>(Call(SYS_rt_sigprocmask, how, set, before, sizeof(sigset_t)));
}

int sigaltstack(const stack_t* stack, stack_t* before) {
  return static_cast<int>(Call(SYS_sigaltstack, stack, before));
}

int kill(pid_t pid, int sig) {
  return static_cast<int>(Call(SYS_kill, pid, sig));
}

// The signal goes to the whole process, not to one chosen thread.
int raise(int sig) {
  return kill(getpid(), sig);
}

// --- Sockets.
int socket(int family, int type, int protocol) {
  return static_cast<int>(Call(SYS_socket, family, type, protocol));
}

int connect(int fd, const struct sockaddr* address, socklen_t length) {
  return static_cast<int>(Call(SYS_connect, fd, address, length));
}

// No address is given, so the socket must already be connected.
ssize_t send(int fd, const void* bytes, size_t count, int flags) {
  return Call(SYS_sendto, fd, bytes, count, flags, nullptr, 0);
}

// The sender's address is not asked for. On a stream, 0 means that the other side has finished
// sending.
ssize_t recv(int fd, void* buffer, size_t count, int flags) {
  return Call(SYS_recvfrom, fd, buffer, count, flags, nullptr, nullptr);
}

int setsockopt(int fd, int level, int name, const void* value, socklen_t length) {
  return static_cast<int>(Call(SYS_setsockopt, fd, level, name, value, length));
}

int getsockopt(int fd, int level, int name, void* value, socklen_t* length) {
  return static_cast<int>(Call(SYS_getsockopt, fd, level, name, value, length));
}

// This ends the traffic but keeps the descriptor, which still has to be closed.
int shutdown(int fd, int how) {
  return static_cast<int>(Call(SYS_shutdown, fd, how));
}

}  // extern "C"
