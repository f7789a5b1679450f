// platform/linux/terminal.cpp - the terminal taken over and given back, and the video memory
// shown on it.
//
// The terminal is known through its terminfo description; the screen writer sends the updates
// and input.cpp reads keys as raw bytes. Signals are noted by
// their handlers (a flag and a byte in a pipe) and acted on by HandleSignals outside them; only
// a crash restores the terminal from inside its handler, with async-signal-safe writes.
#include "platform/linux/terminal.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "format/cp437.hpp"
#include "kit/screen.hpp"
#include "platform/linux/locale.hpp"
#include "platform/linux/screen_writer.hpp"
#include "platform/linux/terminal_family.hpp"
#include "platform/linux/terminfo.hpp"
#include "platform/platform.hpp"

namespace platform::terminal {

namespace {

// An unset TERM is a mistake in how the program was started, as a wrong option is.
constexpr int kNoTerminalTypeExit = 2;

constexpr char kMouseOn[] = "\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

struct Session {
  bool started = false;    // the terminal was taken over once
  bool active = false;     // the screen and the modes are the program's
  bool suspended = false;  // given back for a stop; taken again on continue
  termios original{};
  termios program{};
  int colors = 0;
  bool mouse = false;
  int rows = kRows;
  int columns = kColumns;
  const char* smcup = nullptr;
  const char* rmcup = nullptr;
  // The UTF-8 text of each code page 437 glyph.
  char glyph[256][5] = {};
  // What the terminal shows now, so that Present only works when something changed.
  bool repaint = true;
  bool too_small = false;
  // The rows the core was last told it has (ScreenRows): what the video memory is laid out for.
  int layout_rows = kRows;
  // The rows the terminal wants changed with a resize and the core has not yet been told.
  bool layout_changed = false;
  uint32_t shown_generation = 0;
  CursorState shown_cursor;
  ScreenWriter writer;
};
Session session_;

// Written by the signal handlers, read outside them.
volatile sig_atomic_t end_signal_ = 0;
volatile sig_atomic_t stop_requested_ = 0;
volatile sig_atomic_t continued_ = 0;
volatile sig_atomic_t resized_ = 0;
volatile sig_atomic_t terminal_taken_ = 0;
// Set with each byte put in the pipe, so that the pipe is only read when a handler has run.
volatile sig_atomic_t woken_ = 0;
int wake_pipe_[2] = {-1, -1};

// What a crash writes to give the terminal back: prepared beforehand, since a handler may not
// expand terminfo strings.
char emergency_reset_[256];
size_t emergency_length_ = 0;

// Every signal whose default action ends the program, so that none of them leaves the terminal
// in the program's modes (SIGKILL cannot be caught; the real-time signals, whose numbers are
// known only at run time, are end signals too). An end signal comes from outside and is acted
// on at the next wait, where the terminal is given back in order; a fault comes from the
// instruction running (or from a sandbox refusing a system call) and is handled in place.
enum class SignalKind : uint8_t { kEnd, kFault };
struct EndingSignal {
  int number;
  SignalKind kind;
};
constexpr EndingSignal kEndingSignals[] = {
    {SIGHUP, SignalKind::kEnd},    {SIGINT, SignalKind::kEnd},    {SIGQUIT, SignalKind::kEnd},
    {SIGTERM, SignalKind::kEnd},   {SIGUSR1, SignalKind::kEnd},   {SIGUSR2, SignalKind::kEnd},
    {SIGPIPE, SignalKind::kEnd},   {SIGALRM, SignalKind::kEnd},   {SIGVTALRM, SignalKind::kEnd},
    {SIGPROF, SignalKind::kEnd},   {SIGXCPU, SignalKind::kEnd},   {SIGXFSZ, SignalKind::kEnd},
    {SIGIO, SignalKind::kEnd},
#ifdef SIGSTKFLT
    {SIGSTKFLT, SignalKind::kEnd},
#endif
#ifdef SIGPWR
    {SIGPWR, SignalKind::kEnd},
#endif
    {SIGSEGV, SignalKind::kFault}, {SIGBUS, SignalKind::kFault},  {SIGFPE, SignalKind::kFault},
    {SIGILL, SignalKind::kFault},  {SIGABRT, SignalKind::kFault}, {SIGTRAP, SignalKind::kFault},
    {SIGSYS, SignalKind::kFault},
};
constexpr size_t kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];
struct sigaction previous_fault_[kEndingSignalCount];
alignas(16) char crash_stack_[64 * 1024];

void WriteAll(const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void Wake() {
  const int saved = errno;
  const char byte = 0;
  woken_ = 1;
  if (wake_pipe_[1] >= 0) (void)!write(wake_pipe_[1], &byte, 1);
  errno = saved;
}

void EmergencyRestore() {
  if (!terminal_taken_) return;
  terminal_taken_ = 0;
  WriteAll(emergency_reset_, emergency_length_);
  tcsetattr(STDIN_FILENO, TCSANOW, &session_.original);
}

void OnEndSignal(int sig) {
  if (end_signal_ != 0) {
    // Asked twice: the program is not reaching a wait, so end it from here.
    EmergencyRestore();
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  end_signal_ = sig;
  Wake();
}

void OnStop(int) {
  stop_requested_ = 1;
  Wake();
}
void OnContinue(int) {
  continued_ = 1;
  Wake();
}
void OnResize(int) {
  resized_ = 1;
  Wake();
}

void OnCrash(int sig) {
  EmergencyRestore();
  for (size_t i = 0; i < kEndingSignalCount; ++i) {
    if (kEndingSignals[i].number != sig) continue;
    struct sigaction old = previous_fault_[i];
    if (old.sa_handler == SIG_IGN) old.sa_handler = SIG_DFL;
    sigaction(sig, &old, nullptr);
  }
  // Delivered to the previous handler (the default, or a sanitizer's) when this one returns.
  raise(sig);
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

// A signal ignored when the program started (nohup, a background job) stays ignored: whoever
// started it meant that. The handler is set and the old action put back when it was "ignore",
// one call a signal where asking first would take two; signals are blocked meanwhile, and one
// that came in between is dropped when "ignore" is back.
void InstallUnlessIgnored(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  struct sigaction before {};
  if (sigaction(sig, &action, &before) == 0 && before.sa_handler == SIG_IGN)
    sigaction(sig, &before, nullptr);
}

void InstallHandlers() {
  if (pipe(wake_pipe_) == 0) {
    for (int fd : wake_pipe_) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  Install(SIGTSTP, OnStop, SA_RESTART);
  Install(SIGCONT, OnContinue, SA_RESTART);
  Install(SIGWINCH, OnResize, SA_RESTART);

  stack_t stack{};
  stack.ss_sp = crash_stack_;
  stack.ss_size = sizeof crash_stack_;
  sigaltstack(&stack, nullptr);
  sigset_t all, mask;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &mask);
  for (size_t i = 0; i < kEndingSignalCount; ++i) {
    const int sig = kEndingSignals[i].number;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (kEndingSignals[i].kind == SignalKind::kFault) {
      action.sa_handler = OnCrash;
      action.sa_flags = SA_ONSTACK;
      sigaction(sig, &action, &previous_fault_[i]);
    } else {
      InstallUnlessIgnored(sig, OnEndSignal, SA_RESTART);
    }
  }
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    InstallUnlessIgnored(sig, OnEndSignal, SA_RESTART);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
}

// A terminfo string, or the fallback where the terminal description has none.
const char* Capability(const char* name, const char* fallback) {
  const char* value = TerminfoString(name);
  return value != nullptr ? value : fallback;
}

// A part that does not expand, or does not fit, is left out; the others are still written.
void PrepareEmergencyReset() {
  emergency_length_ = 0;
  const char* csr = Capability("csr", nullptr);
  const char* region = csr != nullptr ? TerminfoExpand(csr, 0, session_.rows - 1) : nullptr;
  const char* parts[] = {kMouseOff, region != nullptr ? region : "", Capability("sgr0", "\x1b[0m"),
                         Capability("cnorm", "\x1b[?25h"), Capability("rmcup", "")};
  for (const char* part : parts) {
    size_t n = std::strlen(part);
    if (emergency_length_ + n > sizeof emergency_reset_) continue;
    std::memcpy(emergency_reset_ + emergency_length_, part, n);
    emergency_length_ += n;
  }
}

bool MouseCapable() {
  const char* kmous = TerminfoString("kmous");
  if (kmous != nullptr && kmous[0] != 0) return true;
  const char* term = std::getenv("TERM");
  if (term == nullptr) return false;
  for (const char* prefix : {"xterm", "screen", "tmux", "rxvt"})
    if (std::strncmp(term, prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

// The glyphs in UTF-8 (encoded here, not by the C library) where the terminal takes it, else
// the ASCII ones as they are and "?" for the rest.
void PrepareGlyphs() {
  const bool utf8 = LocaleTakesUtf8(CharacterLocale());
  for (int b = 0; b < 256; ++b) {
    char* glyph = session_.glyph[b];
    const uint32_t code = Cp437ToUnicode(static_cast<uint8_t>(b));
    if (utf8) {
      glyph[Cp437ToUtf8(static_cast<uint8_t>(b), glyph)] = 0;
    } else {
      glyph[0] = code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '?';
      glyph[1] = 0;
    }
  }
}

void ApplyProgramModes() {
  tcsetattr(STDIN_FILENO, TCSADRAIN, &session_.program);
  if (session_.smcup != nullptr) WriteAll(session_.smcup, std::strlen(session_.smcup));
  if (session_.mouse) WriteAll(kMouseOn, sizeof kMouseOn - 1);
  terminal_taken_ = 1;
}

void TakeSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    session_.rows = size.ws_row;
    session_.columns = size.ws_col;
  }
  session_.writer.SetSize(session_.rows, session_.columns);
  PrepareEmergencyReset();
}

// The rows the screens are laid out for on a terminal of this size: 24 on one of exactly 24
// rows, else the PC's 25 (on a smaller one the notice stands instead of the screen).
int WantedRows() {
  return session_.rows == kRows - 1 && session_.columns >= kColumns ? kRows - 1 : kRows;
}

// The notice in the form the window allows: four lines where they fit, else one short line.
void DrawSizeNotice() {
  constexpr char kWayOut[] = "Q leaves; --text shows the text";
  char size[64];
  std::snprintf(size, sizeof size, "(now %d x %d)", session_.columns, session_.rows);
  if (session_.rows >= 4 && session_.columns >= static_cast<int>(sizeof kWayOut - 1)) {
    const char* notice[] = {"Please make the terminal", "at least 80 x 24", size, kWayOut};
    session_.writer.Notice(notice, 4);
    return;
  }
  const char* notice[] = {"80x24 needed; Q leaves"};
  session_.writer.Notice(notice, 1);
}

void TakeResize() {
  TakeSize();
  if (WantedRows() != session_.layout_rows) session_.layout_changed = true;
}

// After a continue, whether from our own stop or another's: the modes may have been changed
// and the screen written over, so both are set again.
void Resume() {
  if (!session_.started) return;
  if (session_.suspended) {
    session_.suspended = false;
    session_.active = true;
  }
  if (!session_.active) return;
  ApplyProgramModes();
  TakeResize();
  session_.repaint = true;
  Present();
}

void Suspend() {
  if (session_.active) {
    RestoreTerminal();
    session_.suspended = true;
  }
  Install(SIGTSTP, SIG_DFL, 0);
  raise(SIGTSTP);  // stops here until continued
  Install(SIGTSTP, OnStop, SA_RESTART);
  // Taken again here, not only on SIGCONT: a process group without a shell to continue it is
  // never stopped, and then no SIGCONT comes.
  continued_ = 0;
  Resume();
}

[[noreturn]] void EndOnSignal(int sig) {
  RestoreTerminal();
  std::fflush(nullptr);
  Install(sig, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void RestoreAtExit() {
  RestoreTerminal();
}

// The TERM that no description on this machine matched, and the built-in one used for it.
char stand_in_term_[64] = "";
const char* stand_in_ = nullptr;

// Said once the terminal is back, so that the line stays readable under the shell's prompt
// (the TERM named is escaped as every message is).
void SayStandIn() {
  if (stand_in_ == nullptr) return;
  char message[160];
  std::snprintf(message, sizeof message,
                "TERM=%s is not described on this machine; the built-in %s was used",
                stand_in_term_, stand_in_);
  SayOnStandardError(message);
}

// Loads the description of $TERM, or the nearest built-in one for a family that speaks xterm's
// language; refuses an unset TERM and one that is neither.
void LoadDescription() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == 0)
    FailProgram(kNoTerminalTypeExit, nullptr,
                "TERM is not set: set it (for example TERM=xterm-256color) or use --text");
  if (LoadTerminfo(STDOUT_FILENO)) return;
  const char* nearest = NearestBuiltinTerminal(term);
  if (nearest != nullptr && LoadTerminfoNamed(nearest)) {
    std::snprintf(stand_in_term_, sizeof stand_in_term_, "%s", term);
    stand_in_ = nearest;
    return;
  }
  static char message[96];
  std::snprintf(message, sizeof message, "unknown terminal type \"%.60s\"", term);
  FailProgram(ENOTTY, "TERM", message);
}

}  // namespace

uint64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec / 1000000);
}

int WakeFd() {
  return wake_pipe_[0];
}

void HandleSignals() {
  if (woken_ && wake_pipe_[0] >= 0) {
    woken_ = 0;
    char drain[64];
    while (read(wake_pipe_[0], drain, sizeof drain) > 0) {
    }
  }
  if (end_signal_ != 0) EndOnSignal(end_signal_);
  if (stop_requested_) {
    stop_requested_ = 0;
    Suspend();
  }
  if (continued_) {
    continued_ = 0;
    resized_ = 0;
    Resume();
  }
  if (resized_) {
    resized_ = 0;
    if (session_.active) {
      TakeResize();
      session_.repaint = true;
      Present();
    }
  }
}

void TerminalLost() {
  EndOnSignal(SIGHUP);
}

void RestoreTerminal() {
  if (!session_.active) return;
  session_.active = false;
  terminal_taken_ = 0;
  if (session_.mouse) WriteAll(kMouseOff, sizeof kMouseOff - 1);
  session_.writer.Restore();
  if (session_.rmcup != nullptr) WriteAll(session_.rmcup, std::strlen(session_.rmcup));
  tcsetattr(STDIN_FILENO, TCSADRAIN, &session_.original);
  // Whatever is on the terminal when it is taken again is drawn over.
  session_.repaint = true;
}

bool TakeScreenChange() {
  if (!session_.layout_changed) return false;
  session_.layout_changed = false;
  return WantedRows() != session_.layout_rows;
}

bool SizeNoticeShown() {
  return session_.active && session_.too_small;
}

}  // namespace platform::terminal

namespace platform {

using platform::terminal::session_;

uint8_t StartScreen() {
  if (session_.started) return 0x07;
  if (!isatty(STDIN_FILENO)) FailProgram(ENOTTY, "standard input", "not a terminal");
  if (!isatty(STDOUT_FILENO)) FailProgram(ENOTTY, "standard output", "not a terminal");
  if (tcgetattr(STDIN_FILENO, &session_.original) != 0)
    FailProgram(errno, "standard input", nullptr);
  terminal::InstallHandlers();
  terminal::LoadDescription();
  // A terminal without a cursor address that works (TERM=dumb, or a description whose cup does
  // not expand) would get a screen of garbage: it is refused before anything is sent to it.
  const terminal::TerminalStrings strings = terminal::ReadTerminalStrings();
  terminal::PrepareGlyphs();
  const char* glyphs[256];
  for (int b = 0; b < 256; ++b)
    glyphs[b] = session_.glyph[b];
  if (!session_.writer.Setup(strings, glyphs, terminal::WriteAll)) {
    static char what[80];
    const char* term = std::getenv("TERM");
    std::snprintf(what, sizeof what, "TERM=%.60s", term ? term : "");
    FailProgram(ENOTTY, what, "this terminal cannot place the cursor");
  }
  session_.started = true;
  session_.active = true;

  // Bytes as they come, no echo, no translation; Ctrl-C, Ctrl-Z and Ctrl-\ stay signals. A line
  // feed only moves down, so that the writer can start the next row with CR LF.
  session_.program = session_.original;
  session_.program.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  session_.program.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  session_.program.c_lflag |= ISIG;
  session_.program.c_cc[VMIN] = 1;
  session_.program.c_cc[VTIME] = 0;
  session_.program.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OCRNL | ONLRET);

  session_.colors = session_.writer.colors();
  session_.smcup = terminal::Capability("smcup", nullptr);
  session_.rmcup = terminal::Capability("rmcup", nullptr);
  session_.mouse = terminal::MouseCapable();
  const int rows = terminal::TerminfoNumber("lines");
  const int columns = terminal::TerminfoNumber("cols");
  if (rows > 0) session_.rows = rows;
  if (columns > 0) session_.columns = columns;
  terminal::TakeSize();
  session_.layout_rows = terminal::WantedRows();
  terminal::ApplyProgramModes();
  // Functions given to atexit run last first: the terminal is back before the line is said.
  std::atexit(terminal::SayStandIn);
  std::atexit(terminal::RestoreAtExit);
  session_.repaint = true;
  // A PC screen starts in light grey on black, blank.
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      CellAt(column, row) = Cell{' ', 0x07};
  return 0x07;
}

bool DisplayHasColor() {
  return session_.colors >= 8;
}

bool MouseInstalled() {
  return session_.mouse;
}

int DisplayRows() {
  session_.layout_rows = terminal::WantedRows();
  return session_.layout_rows;
}

void HintScroll(int rows) {
  session_.writer.HintScroll(rows);
}

void Present() {
  if (!session_.active) {
    session_.writer.HintScroll(terminal::ScreenWriter::kNoHint);
    return;
  }
  // A screen laid out for 25 rows cannot be shown on 24 until the core has laid it out again.
  if (session_.rows < session_.layout_rows || session_.columns < kColumns) {
    session_.writer.HintScroll(terminal::ScreenWriter::kNoHint);
    if (!session_.too_small || session_.repaint) terminal::DrawSizeNotice();
    session_.too_small = true;
    session_.repaint = false;
    return;
  }
  const CursorState& cursor = Cursor();
  const bool cursor_moved = cursor.column != session_.shown_cursor.column ||
                            cursor.row != session_.shown_cursor.row ||
                            cursor.shape != session_.shown_cursor.shape;
  if (!session_.repaint && !session_.too_small && !cursor_moved &&
      ScreenGeneration() == session_.shown_generation) {
    // Nothing to show: a hint for this moment would be wrong for the next.
    session_.writer.HintScroll(terminal::ScreenWriter::kNoHint);
    return;
  }
  // The terminal may show anything after a resize or a stop: draw all of it afresh.
  if (session_.repaint || session_.too_small) session_.writer.Forget();
  const bool hidden = cursor.shape == CursorShape::kHidden || !OnScreen(cursor.column, cursor.row);
  session_.writer.Present(ScreenCells(), cursor.column, hidden ? 0 : cursor.row);
  session_.repaint = false;
  session_.too_small = false;
  session_.shown_generation = ScreenGeneration();
  session_.shown_cursor = cursor;
}

}  // namespace platform
