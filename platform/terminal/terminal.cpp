// platform/terminal/terminal.cpp - the terminal taken over and given back, and the video memory
// shown on it through ncursesw.
//
// Curses does the output only; keys are read as raw bytes by input.cpp. Signals are noted by
// their handlers (a flag and a byte in a pipe) and acted on by HandleSignals outside them; only
// a crash restores the terminal from inside its handler, with async-signal-safe writes.
#include "platform/terminal/terminal.hpp"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <initializer_list>

#include "platform/backend.hpp"
#include "platform/cp437.hpp"
#include "platform/screen.hpp"
#include "platform/system.hpp"
#include "platform/terminal/colors.hpp"

namespace platform::terminal {

namespace {

constexpr char kMouseOn[] = "\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

struct Session {
  bool started = false;    // the terminal was taken over once
  bool active = false;     // curses owns the screen and the modes are the program's
  bool suspended = false;  // given back for a stop; taken again on continue
  SCREEN* screen = nullptr;
  termios original{};
  termios program{};
  int colors = 0;
  bool mouse = false;
  // Colour pairs by ANSI foreground * 16 + background, made as they are first needed.
  short pair_of[256] = {};
  int next_pair = 1;
  int max_pair = 0;
  wchar_t glyph[256] = {};
  // What the terminal shows now, so that Present only works when something changed.
  bool repaint = true;
  bool too_small = false;
  uint32_t shown_generation = 0;
  CursorState shown_cursor;
  // The cells last handed to curses: a present passes on only those that changed, since
  // handing over all 2000 cost more than the terminal update itself.
  Cell shown_cells[kRows][kColumns];
  int cursor_visibility = -1;
};
Session session_;

// Written by the signal handlers, read outside them.
volatile sig_atomic_t end_signal_ = 0;
volatile sig_atomic_t stop_requested_ = 0;
volatile sig_atomic_t continued_ = 0;
volatile sig_atomic_t resized_ = 0;
volatile sig_atomic_t terminal_taken_ = 0;
int wake_pipe_[2] = {-1, -1};

// What a crash writes to give the terminal back: prepared at start, since a handler may not
// ask curses.
char emergency_reset_[256];
size_t emergency_length_ = 0;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previous_crash_[sizeof kCrashSignals / sizeof kCrashSignals[0]];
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
  for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i) {
    if (kCrashSignals[i] != sig) continue;
    struct sigaction old = previous_crash_[i];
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

void InstallHandlers() {
  if (pipe(wake_pipe_) == 0) {
    for (int fd : wake_pipe_) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  for (int sig : kEndSignals)
    Install(sig, OnEndSignal, SA_RESTART);
  Install(SIGTSTP, OnStop, SA_RESTART);
  Install(SIGCONT, OnContinue, SA_RESTART);
  Install(SIGWINCH, OnResize, SA_RESTART);

  stack_t stack{};
  stack.ss_sp = crash_stack_;
  stack.ss_size = sizeof crash_stack_;
  sigaltstack(&stack, nullptr);
  for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i) {
    struct sigaction action {};
    action.sa_handler = OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    sigaction(kCrashSignals[i], &action, &previous_crash_[i]);
  }
}

// A curses capability, or the fallback where the terminal description has none.
const char* Capability(const char* name, const char* fallback) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return fallback;
  return value;
}

void PrepareEmergencyReset() {
  emergency_length_ = 0;
  const char* parts[] = {kMouseOff, Capability("sgr0", "\x1b[0m"), Capability("cnorm", "\x1b[?25h"),
                         Capability("rmcup", "")};
  for (const char* part : parts) {
    size_t n = std::strlen(part);
    if (emergency_length_ + n > sizeof emergency_reset_) break;
    std::memcpy(emergency_reset_ + emergency_length_, part, n);
    emergency_length_ += n;
  }
}

// Curses needs a UTF-8 character type to write the glyphs; an unset or non-UTF-8 locale falls
// back to one that every C library of today has.
void SetUpLocale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr &&
        std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
      return;
  }
}

bool MouseCapable() {
  const char* kmous = tigetstr("kmous");
  if (kmous != nullptr && kmous != reinterpret_cast<char*>(-1) && kmous[0] != 0) return true;
  const char* term = std::getenv("TERM");
  if (term == nullptr) return false;
  for (const char* prefix : {"xterm", "screen", "tmux", "rxvt"})
    if (std::strncmp(term, prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

void PrepareGlyphs() {
  for (int b = 0; b < 256; ++b) {
    wchar_t glyph = static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(b)));
    // A glyph the terminal's character set cannot show in one cell would shift the row.
    if (wcwidth(glyph) != 1) glyph = L'?';
    session_.glyph[b] = glyph;
  }
}

void ApplyProgramModes() {
  tcsetattr(STDIN_FILENO, TCSADRAIN, &session_.program);
  if (session_.mouse) WriteAll(kMouseOn, sizeof kMouseOn - 1);
  terminal_taken_ = 1;
}

void TakeSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resize_term(size.ws_row, size.ws_col);
}

short PairFor(int fg, int bg) {
  const int key = fg * 16 + bg;
  if (session_.pair_of[key] >= 0) return session_.pair_of[key];
  short pair = 0;  // the terminal's own colours when the pairs run out
  if (session_.next_pair <= session_.max_pair &&
      init_pair(static_cast<short>(session_.next_pair), static_cast<short>(fg),
                static_cast<short>(bg)) == OK)
    pair = static_cast<short>(session_.next_pair++);
  session_.pair_of[key] = pair;
  return pair;
}

void DrawCell(int column, int row) {
  const Cell& cell = CellAt(column, row);
  const CellLook look = LookOf(cell.attr, session_.colors);
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.reverse) attrs |= A_REVERSE;
  short pair = look.fg >= 0 ? PairFor(look.fg, look.bg) : 0;
  wchar_t text[2] = {look.hidden ? L' ' : session_.glyph[cell.ch], 0};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvadd_wch(row - 1, column - 1, &cc);
}

void SetCursorVisibility(int visibility) {
  if (session_.cursor_visibility == visibility) return;
  curs_set(visibility);
  session_.cursor_visibility = visibility;
}

void DrawSizeNotice() {
  erase();
  char size[64];
  std::snprintf(size, sizeof size, "(now %d x %d)", COLS, LINES);
  const char* notice[] = {"Please make the terminal", "at least 80 x 25", size};
  const int top = LINES / 2 - 1;
  for (int i = 0; i < 3; ++i) {
    const int length = static_cast<int>(std::strlen(notice[i]));
    int left = (COLS - length) / 2;
    if (left < 0) left = 0;
    if (top + i >= 0 && top + i < LINES) mvaddnstr(top + i, left, notice[i], COLS - left);
  }
  SetCursorVisibility(0);
  refresh();
}

// After a continue, whether from our own stop or another's: the modes may have been changed
// and the screen written over, so both are set again.
void Resume() {
  if (!session_.started) return;
  if (session_.suspended) {
    session_.suspended = false;
    session_.active = true;
    reset_prog_mode();
  }
  if (!session_.active) return;
  ApplyProgramModes();
  TakeSize();
  session_.repaint = true;
  backend::Present();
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
  if (wake_pipe_[0] >= 0) {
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
      TakeSize();
      session_.repaint = true;
      backend::Present();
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
  endwin();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &session_.original);
  session_.cursor_visibility = -1;
}

bool MouseReporting() {
  return session_.mouse;
}

namespace {

// A terminal without cursor addressing (TERM=dumb) would get a screen of garbage: it is refused
// before anything is sent to it. A type unknown to terminfo is left to newterm to report.
void RequireCursorAddressing() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return;
  const char* move = tigetstr("cup");
  const bool can_move = move != nullptr && move != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (can_move) return;
  static char what[80];
  const char* term = std::getenv("TERM");
  std::snprintf(what, sizeof what, "TERM=%.60s", term ? term : "");
  FailProgram(ENOTTY, what, "this terminal cannot place the cursor");
}

}  // namespace

}  // namespace platform::terminal

namespace platform::backend {

using platform::terminal::session_;

uint8_t StartScreen() {
  if (session_.started) return 0x07;
  if (!isatty(STDIN_FILENO)) FailProgram(ENOTTY, "standard input", "not a terminal");
  if (!isatty(STDOUT_FILENO)) FailProgram(ENOTTY, "standard output", "not a terminal");
  terminal::SetUpLocale();
  terminal::RequireCursorAddressing();
  if (tcgetattr(STDIN_FILENO, &session_.original) != 0)
    FailProgram(errno, "standard input", nullptr);
  // Our handlers go in first: curses leaves alone the signals that already have one.
  terminal::InstallHandlers();
  session_.screen = newterm(nullptr, stdout, stdin);
  if (session_.screen == nullptr) {
    static char message[96];
    const char* term = std::getenv("TERM");
    std::snprintf(message, sizeof message, "unknown terminal type \"%.60s\"", term ? term : "");
    FailProgram(ENOTTY, "TERM", message);
  }
  session_.started = true;
  session_.active = true;
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Keys are read by the backend itself; curses must not hold back output for them.
  typeahead(-1);

  // Bytes as they come, no echo, no translation; Ctrl-C, Ctrl-Z and Ctrl-\ stay signals.
  session_.program = session_.original;
  session_.program.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  session_.program.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  session_.program.c_lflag |= ISIG;
  session_.program.c_cc[VMIN] = 1;
  session_.program.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &session_.program);
  def_prog_mode();

  if (has_colors() && start_color() == OK) {
    // Pair 0 is then the terminal's own colours, so the attribute reset that ends every
    // update needs no colour sequences of its own (ten bytes a key).
    use_default_colors();
    session_.colors = COLORS;
    session_.max_pair = COLOR_PAIRS - 1 < 32767 ? COLOR_PAIRS - 1 : 32767;
  }
  for (short& pair : session_.pair_of)
    pair = -1;
  session_.mouse = terminal::MouseCapable();
  terminal::PrepareGlyphs();
  terminal::PrepareEmergencyReset();
  terminal::ApplyProgramModes();
  std::atexit(terminal::RestoreAtExit);
  session_.repaint = true;
  // A PC screen starts in light grey on black.
  return 0x07;
}

bool ColorDisplay() {
  return session_.colors >= 8;
}

bool MousePresent() {
  return session_.mouse;
}

void Present() {
  if (!session_.active) return;
  if (LINES < kRows || COLS < kColumns) {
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
      ScreenGeneration() == session_.shown_generation)
    return;
  const bool full = session_.repaint || session_.too_small;
  if (full) {
    // The terminal may show anything after a resize or a stop: draw all of it afresh.
    erase();
    clearok(curscr, TRUE);
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = CellAt(column, row);
      Cell& shown = session_.shown_cells[row - 1][column - 1];
      if (!full && cell.ch == shown.ch && cell.attr == shown.attr) continue;
      terminal::DrawCell(column, row);
      shown = cell;
    }
  }
  if (cursor.shape == CursorShape::kHidden || !OnScreen(cursor.column, cursor.row)) {
    terminal::SetCursorVisibility(0);
    // A hidden cursor need not be put anywhere at the end of the update.
    leaveok(stdscr, TRUE);
  } else {
    terminal::SetCursorVisibility(1);
    leaveok(stdscr, FALSE);
    move(cursor.row - 1, cursor.column - 1);
  }
  refresh();
  session_.repaint = false;
  session_.too_small = false;
  session_.shown_generation = ScreenGeneration();
  session_.shown_cursor = cursor;
}

}  // namespace platform::backend
