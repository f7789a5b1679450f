// platform/linux/sys/include/linux_base.h - the C library's names that the terminal backend and
// platform/posix/ use, declared for the stubs' freestanding Linux base (platform/linux/sys/).
//
// Every standard header of this folder includes this one file: the backend's sources compile
// unchanged, and the stub links against the base's system calls instead of a C library. Only
// what the backend calls is here, with the kernel's own layouts (x86-64 and aarch64).
#pragma once

#if !defined(__x86_64__) && !defined(__aarch64__)
#error "the freestanding Linux base knows x86-64 and aarch64 only"
#endif

// --- Types.
typedef __SIZE_TYPE__ size_t;
// Types that must agree with the compiler's own sizeof and pointer arithmetic come from its
// predefined macros, so that they cannot drift from what it generates.
typedef __PTRDIFF_TYPE__ ptrdiff_t;
// On both machines long has 64 bits, so sizes, offsets and times written as long are 64-bit
// without any large-file variants.
typedef long ssize_t;
typedef long off_t;
typedef long time_t;
typedef long suseconds_t;
typedef unsigned mode_t;
typedef unsigned long dev_t;
typedef unsigned long ino_t;
typedef unsigned gid_t;
typedef unsigned long nlink_t;
typedef int pid_t;
typedef unsigned uid_t;
typedef unsigned socklen_t;
typedef int sig_atomic_t;
typedef int clockid_t;
typedef unsigned long nfds_t;
// Signal n is bit n - 1. The set is 8 bytes, the size the rt_ signal calls insist on, so it must
// not grow to the larger set that C libraries use.
typedef unsigned long sigset_t;  // the kernel's 64 signals
typedef unsigned tcflag_t;
typedef unsigned char cc_t;
typedef __INT8_TYPE__ int8_t;
typedef __INT16_TYPE__ int16_t;
typedef __INT32_TYPE__ int32_t;
typedef __INT64_TYPE__ int64_t;
typedef __UINT8_TYPE__ uint8_t;
typedef __UINT16_TYPE__ uint16_t;
typedef __UINT32_TYPE__ uint32_t;
typedef __UINT64_TYPE__ uint64_t;
typedef __INTPTR_TYPE__ intptr_t;
typedef __UINTPTR_TYPE__ uintptr_t;
typedef __INTMAX_TYPE__ intmax_t;
typedef __UINTMAX_TYPE__ uintmax_t;

// This makes the header C++ only, and NULL cannot be used as an integer.
#define NULL nullptr
#define offsetof(type, member) __builtin_offsetof(type, member)
#define INT8_MAX __INT8_MAX__
#define INT16_MAX __INT16_MAX__
#define INT32_MAX __INT32_MAX__
#define INT64_MAX __INT64_MAX__
#define INT8_MIN (-INT8_MAX - 1)
#define INT16_MIN (-INT16_MAX - 1)
// The lowest value is built from the highest because 2147483648 does not fit an int: writing it
// with a minus sign would give a long.
#define INT32_MIN (-INT32_MAX - 1)
#define INT64_MIN (-INT64_MAX - 1)
#define UINT8_MAX __UINT8_MAX__
#define UINT16_MAX __UINT16_MAX__
#define UINT32_MAX __UINT32_MAX__
#define UINT64_MAX __UINT64_MAX__
#define SIZE_MAX __SIZE_MAX__
#define INTPTR_MAX __INTPTR_MAX__
#define UINTPTR_MAX __UINTPTR_MAX__
#define CHAR_BIT __CHAR_BIT__
#define SCHAR_MAX __SCHAR_MAX__
#define SCHAR_MIN (-SCHAR_MAX - 1)
// Worked out in int: 127 * 2 + 1 is 255.
#define UCHAR_MAX (SCHAR_MAX * 2 + 1)
#ifdef __CHAR_UNSIGNED__
// Plain char is unsigned by default on aarch64 and signed on x86-64. The test follows the
// compiler's setting, not the machine, so that a command-line switch is respected.
#define CHAR_MIN 0
#define CHAR_MAX UCHAR_MAX
#else
#define CHAR_MIN SCHAR_MIN
#define CHAR_MAX SCHAR_MAX
#endif
#define SHRT_MAX __SHRT_MAX__
#define SHRT_MIN (-SHRT_MAX - 1)
#define USHRT_MAX (SHRT_MAX * 2 + 1)
#define INT_MAX __INT_MAX__
#define INT_MIN (-INT_MAX - 1)
// The U makes the sum unsigned; in int, doubling INT_MAX would overflow.
#define UINT_MAX (INT_MAX * 2U + 1U)
#define LONG_MAX __LONG_MAX__
#define LONG_MIN (-LONG_MAX - 1L)
#define ULONG_MAX (LONG_MAX * 2UL + 1UL)
#define LLONG_MAX __LONG_LONG_MAX__
#define LLONG_MIN (-LLONG_MAX - 1LL)
#define ULLONG_MAX (LLONG_MAX * 2ULL + 1ULL)
// A path's limit counts the terminating zero, while NAME_MAX below does not.
#define PATH_MAX 4096
#define NAME_MAX 255

extern "C" {

// --- Errors: one number, as the kernel reports them (the same on both machines).
extern int linux_base_errno;
// One plain variable for the whole program, not one per thread. A signal handler that makes calls
// can overwrite it between a failure and the test of it, so such a handler has to save and restore
// it.
#define errno linux_base_errno
// A failing system call returns the negative of one of these, so ENOENT arrives from the kernel as
// -2.
#define EPERM 1
#define ENOENT 2
#define ESRCH 3
#define EINTR 4
#define EIO 5
#define ENXIO 6
#define E2BIG 7
#define ENOEXEC 8
#define EBADF 9
#define ECHILD 10
#define EAGAIN 11
// The same number under two names, so a switch cannot have a case for both.
#define EWOULDBLOCK EAGAIN
#define ENOMEM 12
#define EACCES 13
#define EFAULT 14
#define EBUSY 16
#define EEXIST 17
#define EXDEV 18
#define ENODEV 19
#define ENOTDIR 20
#define EISDIR 21
#define EINVAL 22
#define ENFILE 23
#define EMFILE 24
#define ENOTTY 25
#define ETXTBSY 26
#define EFBIG 27
#define ENOSPC 28
#define ESPIPE 29
#define EROFS 30
#define EMLINK 31
#define EPIPE 32
#define EDOM 33
#define ERANGE 34
#define EDEADLK 35
#define ENAMETOOLONG 36
#define ENOSYS 38
#define ENOTEMPTY 39
#define ELOOP 40
#define EOVERFLOW 75
#define EILSEQ 84
#define ENOTSOCK 88
#define EMSGSIZE 90
#define EPROTOTYPE 91
#define EAFNOSUPPORT 97
#define EADDRINUSE 98
#define EADDRNOTAVAIL 99
#define ENETDOWN 100
#define ENETUNREACH 101
#define ECONNABORTED 103
#define ECONNRESET 104
#define ENOBUFS 105
#define EISCONN 106
#define ENOTCONN 107
#define ETIMEDOUT 110
#define ECONNREFUSED 111
#define EHOSTDOWN 112
#define EHOSTUNREACH 113
#define EALREADY 114
// A connect on a non-blocking socket reports this when it has merely started. The outcome comes
// later: wait for POLLOUT, then read SO_ERROR.
#define EINPROGRESS 115
#define ESTALE 116
#define EDQUOT 122
char* strerror(int error);

// --- Memory and strings.
void* memcpy(void* to, const void* from, size_t n);
// The compiler may emit calls to memcpy, memmove, memset and memcmp by itself, even in
// freestanding code, so these need exactly these names and C linkage. Of the two copies, only
// memmove allows the blocks to overlap.
void* memmove(void* to, const void* from, size_t n);
void* memset(void* to, int c, size_t n);
int memcmp(const void* a, const void* b, size_t n);
void* memchr(const void* s, int c, size_t n);
// Both lengths are given, so the data may contain zero bytes.
void* memmem(const void* haystack, size_t n, const void* needle, size_t m);
size_t strlen(const char* s);
size_t strnlen(const char* s, size_t n);
int strcmp(const char* a, const char* b);
int strncmp(const char* a, const char* b, size_t n);
int strcasecmp(const char* a, const char* b);
int strncasecmp(const char* a, const char* b, size_t n);
// These are the C signatures: the result is a char* even for a const string, where the C++ headers
// have overloads that keep the const. Writing through it is right only if the string itself is
// writable.
char* strchr(const char* s, int c);
char* strrchr(const char* s, int c);
char* strstr(const char* haystack, const char* needle);
size_t strcspn(const char* s, const char* reject);
size_t strspn(const char* s, const char* accept);
char* strcpy(char* to, const char* from);
char* strncpy(char* to, const char* from, size_t n);
char* strcat(char* to, const char* from);
long strtol(const char* s, char** end, int base);
unsigned long strtoul(const char* s, char** end, int base);
long long strtoll(const char* s, char** end, int base);
unsigned long long strtoull(const char* s, char** end, int base);
int atoi(const char* s);
long atol(const char* s);
int abs(int v);
long labs(long v);
void* malloc(size_t size);
void* calloc(size_t count, size_t size);
void free(void* block);

// --- The environment, the start and the end.
extern char** environ;
char* getenv(const char* name);
unsigned long getauxval(unsigned long type);
int atexit(void (*function)());
// The attribute lets the compiler drop what follows a call, so an implementation must never
// return.
[[noreturn]] void exit(int code);
[[noreturn]] void _exit(int code);
[[noreturn]] void abort();
#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
// Keys for getauxval, from the list the kernel gives a program at its start. They share only the
// prefix with the AT_ values for file calls further down.
#define AT_NULL 0
#define AT_PHDR 3
#define AT_PAGESZ 6
// The value is the address of 16 random bytes, not a random number.
#define AT_RANDOM 25
#define AT_EXECFN 31

// --- Files.
#define STDIN_FILENO 0
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
// The access mode is a two-bit field, not a set of flags: O_RDONLY is 0, so testing for it with &
// never succeeds. Mask with 3 and compare.
#define O_RDONLY 0
#define O_WRONLY 01
#define O_RDWR 02
// This flag also decides whether open and openat read their mode argument.
#define O_CREAT 0100
#define O_EXCL 0200
#define O_NOCTTY 0400
#define O_TRUNC 01000
#define O_APPEND 02000
#define O_NONBLOCK 04000
#define O_CLOEXEC 02000000
#define O_PATH 010000000
#if defined(__aarch64__)
// These two differ between the machines, and a mix-up would not be refused: 040000 means O_DIRECT
// on x86-64.
#define O_DIRECTORY 040000
#define O_NOFOLLOW 0100000
#else
#define O_DIRECTORY 0200000
#define O_NOFOLLOW 0400000
#endif
#define F_DUPFD 0
#define F_GETFD 1
#define F_SETFD 2
#define F_GETFL 3
#define F_SETFL 4
// Takes the lowest free descriptor not below the argument and marks it close-on-exec in the same
// step, leaving no moment in which a fork and exec could inherit it.
#define F_DUPFD_CLOEXEC 1030
// For F_SETFD only; open takes O_CLOEXEC, a different value.
#define FD_CLOEXEC 1
// Distinct from -1, so a descriptor left over from a failed open is not taken for the current
// directory.
#define AT_FDCWD (-100)
#define AT_SYMLINK_NOFOLLOW 0x100
#define AT_REMOVEDIR 0x200
#define AT_EMPTY_PATH 0x1000
// Existence is 0, the absence of the three bits below, which can be combined.
#define F_OK 0
#define X_OK 1
#define W_OK 2
#define R_OK 4
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2

// The nanoseconds must stay within 0 to 999999999, or the kernel answers EINVAL.
struct timespec {
  time_t tv_sec;
  long tv_nsec;
};
struct timeval {
  time_t tv_sec;
  suseconds_t tv_usec;
};

// The kernel's struct stat of each machine.
struct stat {
#if defined(__aarch64__)
  // The link count is 32 bits wide here and comes after the mode, so st_mode is at offset 16,
  // against 24 on x86-64. The order and the padding must stay as they are.
  unsigned long st_dev;
  unsigned long st_ino;
  unsigned st_mode;
  unsigned st_nlink;
  unsigned st_uid;
  unsigned st_gid;
  unsigned long st_rdev;
  unsigned long pad1_;
  long st_size;
  int st_blksize;
  int pad2_;
  long st_blocks;
  struct timespec st_atim;
  struct timespec st_mtim;
  struct timespec st_ctim;
  // The tail brings the structure to the 128 bytes the kernel writes; without it, fstat would
  // write past the caller's variable.
  unsigned unused_[2];
#else
  unsigned long st_dev;
  unsigned long st_ino;
  unsigned long st_nlink;
  unsigned st_mode;
  unsigned st_uid;
  unsigned st_gid;
  // Fills the gap after three 32-bit fields and the mode, so that st_rdev starts at offset 40.
  unsigned pad0_;
  unsigned long st_rdev;
  long st_size;
  long st_blksize;
  long st_blocks;
  struct timespec st_atim;
  struct timespec st_mtim;
  struct timespec st_ctim;
  // As above, but the kernel writes 144 bytes on this machine.
  long unused_[3];
#endif
};
// The file type is one number in these four bits, not a flag each: S_IFSOCK is S_IFREG and S_IFDIR
// combined. The tests below therefore mask and compare, since a plain & would take a socket for a
// directory.
#define S_IFMT 0170000
#define S_IFDIR 0040000
#define S_IFCHR 0020000
#define S_IFBLK 0060000
#define S_IFREG 0100000
#define S_IFIFO 0010000
#define S_IFLNK 0120000
#define S_IFSOCK 0140000
#define S_ISDIR(m) (((m)&S_IFMT) == S_IFDIR)
#define S_ISCHR(m) (((m)&S_IFMT) == S_IFCHR)
#define S_ISBLK(m) (((m)&S_IFMT) == S_IFBLK)
#define S_ISREG(m) (((m)&S_IFMT) == S_IFREG)
#define S_ISFIFO(m) (((m)&S_IFMT) == S_IFIFO)
// True only after lstat, or fstatat with AT_SYMLINK_NOFOLLOW, because stat follows the link.
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#define S_ISSOCK(m) (((m)&S_IFMT) == S_IFSOCK)

int open(const char* path, int flags, ...);
int openat(int dir, const char* path, int flags, ...);
ssize_t read(int fd, void* buffer, size_t count);
ssize_t write(int fd, const void* bytes, size_t count);
int close(int fd);
off_t lseek(int fd, off_t offset, int whence);
int fstat(int fd, struct stat* st);
int stat(const char* path, struct stat* st);
int lstat(const char* path, struct stat* st);
int fstatat(int dir, const char* path, struct stat* st, int flags);
int fcntl(int fd, int command, ...);
int ioctl(int fd, unsigned long request, ...);
int access(const char* path, int mode);
int faccessat(int dir, const char* path, int mode, int flags);
int unlink(const char* path);
int unlinkat(int dir, const char* path, int flags);
int rename(const char* from, const char* to);
int renameat(int from_dir, const char* from, int to_dir, const char* to);
ssize_t readlink(const char* path, char* out, size_t size);
ssize_t readlinkat(int dir, const char* path, char* out, size_t size);
int fchmod(int fd, mode_t mode);
int fsync(int fd);
mode_t umask(mode_t mask);
int pipe(int fds[2]);
int pipe2(int fds[2], int flags);
int dup(int fd);
int dup2(int fd, int to);
int isatty(int fd);
char* getcwd(char* out, size_t size);
char* realpath(const char* path, char* out);
// The name is changed in place, so it must be a writable array and not a literal.
int mkstemp(char* name);
pid_t getpid();
uid_t getuid();
uid_t geteuid();
// Each argument is read as a long, so pass a long or a pointer; the upper half of an int argument
// is not defined.
long syscall(long number, ...);

// --- Time.
#define CLOCK_REALTIME 0
// Not moved when the date is set, so intervals are measured with this one; its zero point has no
// calendar meaning.
#define CLOCK_MONOTONIC 1
int clock_gettime(clockid_t clock, struct timespec* now);
int nanosleep(const struct timespec* wait, struct timespec* left);
time_t time(time_t* now);

// --- Waiting.
struct pollfd {
  // A negative descriptor makes the kernel skip the entry and clear its revents.
  int fd;
  short events;
  short revents;
};
#define POLLIN 0x001
#define POLLPRI 0x002
#define POLLOUT 0x004
// This and the two below are reported in revents whether or not events asks for them, so a loop
// that tests POLLIN alone can spin on a closed terminal.
#define POLLERR 0x008
#define POLLHUP 0x010
#define POLLNVAL 0x020
int poll(struct pollfd* fds, nfds_t count, int timeout_ms);

// --- Signals (the same numbers on both machines).
#define SIGHUP 1
#define SIGINT 2
#define SIGQUIT 3
#define SIGILL 4
#define SIGTRAP 5
#define SIGABRT 6
#define SIGBUS 7
#define SIGFPE 8
#define SIGKILL 9
#define SIGUSR1 10
#define SIGSEGV 11
#define SIGUSR2 12
#define SIGPIPE 13
#define SIGALRM 14
#define SIGTERM 15
#define SIGSTKFLT 16
#define SIGCHLD 17
#define SIGCONT 18
#define SIGSTOP 19
#define SIGTSTP 20
#define SIGTTIN 21
#define SIGTTOU 22
#define SIGURG 23
#define SIGXCPU 24
#define SIGXFSZ 25
#define SIGVTALRM 26
#define SIGPROF 27
#define SIGWINCH 28
#define SIGIO 29
#define SIGPWR 30
#define SIGSYS 31
// Without a C library that keeps some for itself, every real-time signal is the program's.
#define SIGRTMIN 32
#define SIGRTMAX 64
// One more than the last signal, so valid numbers are those from 1 up to, but not including, this.
#define NSIG 65
#define SA_NOCLDSTOP 0x00000001
#define SA_SIGINFO 0x00000004
#define SA_RESTORER 0x04000000
#define SA_ONSTACK 0x08000000
#define SA_RESTART 0x10000000
#define SA_NODEFER 0x40000000
// Too large for an int, so the constant is unsigned and widens into sa_flags without its sign
// spreading to the upper bits.
#define SA_RESETHAND 0x80000000
#define SIG_BLOCK 0
#define SIG_UNBLOCK 1
#define SIG_SETMASK 2
#define SS_ONSTACK 1
#define SS_DISABLE 2
// The aarch64 minimum, which also covers the smaller 2048 of x86-64.
#define MINSIGSTKSZ 5120
#define SIGSTKSZ 16384
typedef void (*sighandler_t)(int);
// Small numbers dressed as addresses: the kernel recognises the first two and never jumps to them,
// and SIG_ERR is only what signal returns on failure.
#define SIG_DFL (reinterpret_cast<sighandler_t>(0))
#define SIG_IGN (reinterpret_cast<sighandler_t>(1))
#define SIG_ERR (reinterpret_cast<sighandler_t>(-1))
// The kernel's layout, handed to rt_sigaction as it stands.
struct sigaction {
  // Both names are the same slot. With SA_SIGINFO in sa_flags the kernel passes three arguments,
  // so the handler set must match the flag.
  union {
    sighandler_t sa_handler;
    void (*sa_sigaction)(int, void*, void*);
  };
  unsigned long sa_flags;
  // Filled in by sigaction on its own copy, so callers leave it alone.
  void (*sa_restorer)();
  sigset_t sa_mask;
};
typedef struct {
  void* ss_sp;
  int ss_flags;
  size_t ss_size;
} stack_t;
int sigaction(int sig, const struct sigaction* action, struct sigaction* before);
sighandler_t signal(int sig, sighandler_t handler);
int sigemptyset(sigset_t* set);
int sigfillset(sigset_t* set);
int sigaddset(sigset_t* set, int sig);
int sigdelset(sigset_t* set, int sig);
int sigismember(const sigset_t* set, int sig);
int sigprocmask(int how, const sigset_t* set, sigset_t* before);
int sigaltstack(const stack_t* stack, stack_t* before);
int raise(int sig);
int kill(pid_t pid, int sig);

// --- The terminal: the kernel's termios (TCGETS), which has no speeds of its own.
#define NCCS 19
// TCGETS writes exactly 36 bytes: four words, the line byte and 19 control characters. C libraries
// use a longer structure, which must not be mixed with these requests.
struct termios {
  tcflag_t c_iflag;
  tcflag_t c_oflag;
  tcflag_t c_cflag;
  tcflag_t c_lflag;
  cc_t c_line;
  cc_t c_cc[NCCS];
};
struct winsize {
  // Rows come before columns. Many terminals leave the pixel sizes at 0, and the character sizes
  // can be 0 too when nobody has set them.
  unsigned short ws_row;
  unsigned short ws_col;
  unsigned short ws_xpixel;
  unsigned short ws_ypixel;
};
// These are indexes into c_cc, not characters.
#define VINTR 0
#define VQUIT 1
#define VERASE 2
#define VKILL 3
#define VEOF 4
// Counted in tenths of a second, and in force together with VMIN only while ICANON is off. With
// both at 0, a read returns at once even when there is no input.
#define VTIME 5
#define VMIN 6
#define VSTART 8
#define VSTOP 9
#define VSUSP 10
// Each group of flags belongs to its own field, this one to c_iflag. The values repeat from group
// to group: IGNBRK, OPOST and ISIG are all 1, so a flag put in the wrong field silently means
// something else.
#define IGNBRK 0000001
#define BRKINT 0000002
#define IGNPAR 0000004
#define PARMRK 0000010
#define INPCK 0000020
#define ISTRIP 0000040
#define INLCR 0000100
#define IGNCR 0000200
#define ICRNL 0000400
#define IXON 0002000
#define IXANY 0004000
#define IXOFF 0010000
#define IUTF8 0040000
// For c_oflag.
#define OPOST 0000001
#define ONLCR 0000004
#define OCRNL 0000010
#define ONOCR 0000020
#define ONLRET 0000040
// For c_cflag. CSIZE is the mask of the character size, to be cleared before a size is set; CS8
// happens to fill it.
#define CSIZE 0000060
#define CS8 0000060
#define PARENB 0000400
// For c_lflag. With ISIG off, the interrupt and suspend keys arrive as ordinary bytes.
#define ISIG 0000001
#define ICANON 0000002
#define ECHO 0000010
#define ECHOE 0000020
#define ECHOK 0000040
#define ECHONL 0000100
#define NOFLSH 0000200
#define TOSTOP 0000400
#define IEXTEN 0100000
// tcsetattr adds these to TCSETS, so they must remain 0, 1 and 2 in this order.
#define TCSANOW 0
#define TCSADRAIN 1
#define TCSAFLUSH 2
#define TCGETS 0x5401
#define TCSETS 0x5402
#define TIOCGWINSZ 0x5413
#define TIOCSWINSZ 0x5414
int tcgetattr(int fd, struct termios* modes);
int tcsetattr(int fd, int when, const struct termios* modes);

// --- Sockets, for the print server.
typedef unsigned short sa_family_t;
typedef uint16_t in_port_t;
typedef uint32_t in_addr_t;
#define AF_UNSPEC 0
#define AF_UNIX 1
#define AF_LOCAL AF_UNIX
#define AF_INET 2
#define AF_INET6 10
#define PF_UNIX AF_UNIX
#define PF_INET AF_INET
#define PF_INET6 AF_INET6
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
// This and SOCK_CLOEXEC are combined with the type in the socket call and equal O_NONBLOCK and
// O_CLOEXEC, which saves a later fcntl.
#define SOCK_NONBLOCK 04000
#define SOCK_CLOEXEC 02000000
#define SOL_SOCKET 1
#define SO_ERROR 4
#define SO_KEEPALIVE 9
// The two timeouts take a struct timeval, and one of all zeros means no timeout.
#define SO_RCVTIMEO 20
#define SO_SNDTIMEO 21
#define MSG_PEEK 0x2
#define MSG_DONTWAIT 0x40
// Writing to a closed connection then fails with EPIPE instead of raising SIGPIPE, which ends the
// program by default.
#define MSG_NOSIGNAL 0x4000
#define SHUT_RD 0
#define SHUT_WR 1
#define SHUT_RDWR 2
#define IPPROTO_IP 0
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define IPPROTO_IPV6 41
#define TCP_NODELAY 1
#define INADDR_ANY 0u
// In the machine's own byte order, so it goes through htonl before it is stored in s_addr.
#define INADDR_LOOPBACK 0x7f000001u
#define INET_ADDRSTRLEN 16
#define INET6_ADDRSTRLEN 46
struct sockaddr {
  sa_family_t sa_family;
  char sa_data[14];
};
// Big enough for every address type here: 2 + 118 + 8 is 128 bytes. The last member forces the
// 8-byte alignment.
struct sockaddr_storage {
  sa_family_t ss_family;
  char ss_data[118];
  unsigned long ss_align_;
};
struct sockaddr_un {
  sa_family_t sun_family;
  // With its terminating zero, a path can have 107 characters.
  char sun_path[108];
};
struct in_addr {
  in_addr_t s_addr;
};
// The port and the address are kept in network order. The zero bytes pad it to 16, the size of
// struct sockaddr.
struct sockaddr_in {
  sa_family_t sin_family;
  in_port_t sin_port;
  struct in_addr sin_addr;
  unsigned char sin_zero[8];
};
struct in6_addr {
  // Bytes already in network order, so nothing is swapped.
  uint8_t s6_addr[16];
};
struct sockaddr_in6 {
  sa_family_t sin6_family;
  in_port_t sin6_port;
  uint32_t sin6_flowinfo;
  struct in6_addr sin6_addr;
  uint32_t sin6_scope_id;
};
// One link of a list, the next in ai_next and null at the end. The whole list is released through
// its head with freeaddrinfo.
struct addrinfo {
  int ai_flags;
  int ai_family;
  int ai_socktype;
  int ai_protocol;
  socklen_t ai_addrlen;
  struct sockaddr* ai_addr;
  char* ai_canonname;
  struct addrinfo* ai_next;
};
#define AI_PASSIVE 0x01
#define AI_CANONNAME 0x02
#define AI_NUMERICHOST 0x04
#define AI_NUMERICSERV 0x400
// Negative, and so never mistaken for an errno value. They are what getaddrinfo returns, to be
// read with gai_strerror; EAI_SYSTEM says that the reason is in errno.
#define EAI_AGAIN (-3)
#define EAI_FAIL (-4)
#define EAI_FAMILY (-6)
#define EAI_MEMORY (-10)
#define EAI_NONAME (-2)
#define EAI_SERVICE (-8)
#define EAI_SYSTEM (-11)
int socket(int family, int type, int protocol);
int connect(int fd, const struct sockaddr* address, socklen_t length);
ssize_t send(int fd, const void* bytes, size_t count, int flags);
ssize_t recv(int fd, void* buffer, size_t count, int flags);
int setsockopt(int fd, int level, int name, const void* value, socklen_t length);
int getsockopt(int fd, int level, int name, void* value, socklen_t* length);
int shutdown(int fd, int how);
int inet_pton(int family, const char* text, void* out);
int getaddrinfo(const char* host, const char* service, const struct addrinfo* hints,
                struct addrinfo** found);
void freeaddrinfo(struct addrinfo* found);
// getaddrinfo with its hosts file named (the tests').
int linux_base_getaddrinfo(const char* hosts_file, const char* host, const char* service,
                           const struct addrinfo* hints, struct addrinfo** found);
const char* gai_strerror(int error);
// The swap is unconditional because the base takes both machines as little-endian: port 80,
// 0x0050, becomes 0x5000, whose bytes lie in memory as 00 50. Swapping twice gives the value back,
// so ntohs is the same operation.
static inline uint16_t htons(uint16_t v) {
  return __builtin_bswap16(v);
}
static inline uint16_t ntohs(uint16_t v) {
  return __builtin_bswap16(v);
}
static inline uint32_t htonl(uint32_t v) {
  return __builtin_bswap32(v);
}
static inline uint32_t ntohl(uint32_t v) {
  return __builtin_bswap32(v);
}

// --- Standard input and output: buffered files of the base's own, and the small formatter.
struct FILE;
// The structure is only declared here, so users can hold pointers to it but not look inside or
// copy it.
extern FILE* stdin;
extern FILE* stdout;
extern FILE* stderr;
#define EOF (-1)
#define BUFSIZ 4096
FILE* fopen(const char* path, const char* mode);
FILE* fdopen(int fd, const char* mode);
int fclose(FILE* file);
char* fgets(char* line, int size, FILE* file);
size_t fread(void* buffer, size_t size, size_t count, FILE* file);
size_t fwrite(const void* bytes, size_t size, size_t count, FILE* file);
int fputs(const char* text, FILE* file);
int fputc(int c, FILE* file);
int fflush(FILE* file);
int ferror(FILE* file);
int feof(FILE* file);
int fileno(FILE* file);
// The attribute has the compiler check the arguments against the format: the format is parameter 3
// and its values start at 4.
int snprintf(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int vsnprintf(char* out, size_t size, const char* format, __builtin_va_list arguments);
int fprintf(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
int sscanf(const char* text, const char* format, ...);

}  // extern "C"

// The C++ headers' names, in std:: as well as the global namespace.
namespace std {
using ::abort;
using ::atexit;
using ::atoi;
using ::atol;
using ::calloc;
using ::exit;
using ::fclose;
using ::ferror;
using ::fflush;
using ::fgets;
using ::FILE;
using ::fopen;
using ::fprintf;
using ::fputc;
using ::fputs;
using ::fread;
using ::free;
using ::fwrite;
using ::getenv;
using ::int16_t;
using ::int32_t;
using ::int64_t;
using ::int8_t;
using ::intmax_t;
using ::intptr_t;
using ::malloc;
using ::memchr;
using ::memcmp;
using ::memcpy;
using ::memmove;
using ::memset;
using ::ptrdiff_t;
using ::size_t;
using ::snprintf;
using ::sscanf;
using ::strcat;
using ::strchr;
using ::strcmp;
using ::strcpy;
using ::strcspn;
using ::strerror;
using ::strlen;
using ::strncmp;
using ::strncpy;
using ::strrchr;
using ::strspn;
using ::strstr;
using ::strtol;
using ::strtoll;
using ::strtoul;
using ::strtoull;
using ::uint16_t;
using ::uint32_t;
using ::uint64_t;
using ::uint8_t;
using ::uintmax_t;
using ::uintptr_t;
using ::vsnprintf;
typedef decltype(nullptr) nullptr_t;
// Only the alignment of 16 matters, the strictest of the basic types on both machines; the size
// stays 8.
typedef unsigned long max_align_t __attribute__((aligned(16)));
// No operators are declared for it, so bit operations need a cast to an integer first.
enum class byte : unsigned char {};
}  // namespace std
