// platform/linux/terminal.hpp - the terminal session shared by the backend's sources: taking
// the terminal over, giving it back, and the signals that interrupt a wait.
#pragma once

#include <cstdint>

namespace platform::terminal {

// Milliseconds of a monotonic clock.
uint64_t NowMs();

// The read end of the pipe the signal handlers write to: a wait polls it beside the keyboard.
int WakeFd();
// Acts on the signals noted since the last call: a resize repaints, a stop suspends with the
// terminal restored, a continue repaints, a request to end ends the program cleanly.
void HandleSignals();
// The terminal has gone away (hang-up, end of input): the program ends as on SIGHUP.
[[noreturn]] void TerminalLost();

// Gives the terminal back: mouse reporting off, colours and cursor reset, the alternate screen
// left, the modes it had at start. Does nothing when the terminal was never taken or is back.
void RestoreTerminal();

// True once after a resize changed the rows the screens are to be laid out for.
bool TakeScreenChange();
// The terminal is too small and shows the notice instead of the screen.
bool SizeNoticeShown();

}  // namespace platform::terminal
