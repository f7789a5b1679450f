// platform/linux/input.cpp - keys and the mouse from the terminal's raw bytes, and the waits.
//
// Bytes are read from standard input whenever anything waits or asks (so that the buttons held
// are known during a Sleep), decoded at once and queued. Every wait blocks in poll() on the
// terminal and the signal pipe, with a timeout only while an escape sequence may still be
// completing or a held button is due to repeat.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/input_decoder.hpp"
#include "platform/linux/terminal.hpp"
#include "platform/platform.hpp"

namespace platform::terminal {

namespace {

// Far more than anyone types ahead; beyond it input is dropped rather than memory grown.
constexpr size_t kQueueLimit = 4096;
// One read's worth, behind the start of a sequence left over from the read before.
constexpr size_t kReadSize = 4096;
constexpr size_t kPendingLimit = 2 * kReadSize;

// The inputs decoded and not yet taken, oldest first, in a fixed ring. Fixed buffers keep the
// stub free of the C++ runtime library, whose loading cost a megabyte of memory and
// milliseconds at every start.
class InputQueue {
 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  const TerminalInput& operator[](size_t i) const {
    return items_[(head_ + i) % kQueueLimit].input;
  }
  void push_back(const TerminalInput& input) {
    if (size_ == kQueueLimit) return;
    items_[(head_ + size_) % kQueueLimit].input = input;
    ++size_;
  }
  void pop_front() { erase(0); }
  void erase(size_t i) {
    if (i == 0) {
      head_ = (head_ + 1) % kQueueLimit;
    } else {
      for (size_t k = i; k + 1 < size_; ++k)
        At(k) = At(k + 1);
    }
    // An empty ring starts again at its front, so that its first slots are the only ones used.
    if (--size_ == 0) head_ = 0;
  }
  // Keeps the inputs that keep says yes to, in their order.
  template <typename Keep>
  void Filter(Keep keep) {
    size_t kept = 0;
    for (size_t i = 0; i < size_; ++i)
      if (keep(At(i))) At(kept++) = At(i);
    size_ = kept;
    if (size_ == 0) head_ = 0;
  }

 private:
  TerminalInput& At(size_t i) { return items_[(head_ + i) % kQueueLimit].input; }
  // A slot starts empty: the ring needs no setting up at start, and its pages are only touched
  // as far as it is used.
  union Slot {
    Slot() {}
    TerminalInput input;
  };
  Slot items_[kQueueLimit];
  size_t head_ = 0;
  size_t size_ = 0;
};

struct InputState {
  uint8_t pending[kPendingLimit];  // bytes read and not yet decoded: the start of a sequence
  size_t pending_length = 0;
  uint64_t last_byte_ms = 0;
  InputQueue queue;
  MouseTracker tracker;
  uint8_t buttons = 0;  // as the reports read so far leave them, queued or not
};
InputState input_;

void Decode(bool final) {
  size_t start = 0;
  while (start < input_.pending_length) {
    DecodeStep step = DecodeInput(input_.pending + start, input_.pending_length - start, final);
    if (step.consumed == 0) break;
    start += step.consumed;
    if (!step.has_input) continue;
    if (step.input.kind == InputKind::kMouse)
      input_.buttons = ButtonsAfter(input_.buttons, step.input.mouse);
    input_.queue.push_back(step.input);
  }
  // What is left is the start of a sequence: it goes to the front, to meet its rest.
  std::memmove(input_.pending, input_.pending + start, input_.pending_length - start);
  input_.pending_length -= start;
}

// Reads what the terminal has sent, without blocking. With revents, poll() has just reported
// the terminal so: the bytes are read at once. A read that leaves room in the buffer took all
// there was, so it is not asked again: a key costs one read.
void ReadAvailable(short revents = 0) {
  for (;;) {
    pollfd fd{STDIN_FILENO, POLLIN, revents};
    revents = 0;
    if (fd.revents == 0) {
      int ready = poll(&fd, 1, 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return;
    }
    if (fd.revents & (POLLERR | POLLNVAL)) TerminalLost();
    if ((fd.revents & POLLIN) == 0) {
      if (fd.revents & POLLHUP) TerminalLost();
      return;
    }
    // A sequence that has not ended after a whole read is decided as it stands.
    if (kPendingLimit - input_.pending_length < kReadSize) Decode(true);
    if (kPendingLimit - input_.pending_length < kReadSize) input_.pending_length = 0;
    ssize_t n = read(STDIN_FILENO, input_.pending + input_.pending_length, kReadSize);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) TerminalLost();
    input_.pending_length += static_cast<size_t>(n);
    input_.last_byte_ms = NowMs();
    Decode(false);
    if (static_cast<size_t>(n) < kReadSize) return;
  }
}

// When the incomplete bytes waiting are to be decided without their rest.
uint64_t SettleAt() {
  return input_.last_byte_ms +
         static_cast<uint64_t>(SettleDelayMs(input_.pending, input_.pending_length));
}

// A sequence left incomplete for its delay is decided: a lone Esc is the Esc key.
void SettleStale(uint64_t now) {
  if (input_.pending_length != 0 && now >= SettleAt()) Decode(true);
}

// Waits up to timeout_ms (-1: without end) for bytes or a signal, and takes what came.
void Pump(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
  const nfds_t count = WakeFd() >= 0 ? 2 : 1;
  int ready = poll(fds, count, timeout_ms);
  if (ready < 0 && errno != EINTR) TerminalLost();
  HandleSignals();
  if (ready > 0 && fds[0].revents != 0) ReadAvailable(fds[0].revents);
  SettleStale(NowMs());
}

// The time until the pending escape sequence is settled, or limit if that is sooner or none.
int Timeout(uint64_t now, int64_t limit) {
  int64_t timeout = limit;
  if (input_.pending_length != 0) {
    int64_t left = static_cast<int64_t>(SettleAt()) - static_cast<int64_t>(now);
    if (left < 0) left = 0;
    if (timeout < 0 || left < timeout) timeout = left;
  }
  return timeout > 1000000 ? 1000000 : static_cast<int>(timeout);
}

bool TakeKey(InputEvent* event) {
  for (size_t i = 0; i < input_.queue.size(); ++i) {
    const TerminalInput& queued = input_.queue[i];
    if (queued.kind == InputKind::kMouse) continue;
    event->kind = queued.kind == InputKind::kChar ? EventKind::kChar : EventKind::kKey;
    event->code = queued.code;
    input_.queue.erase(i);
    return true;
  }
  return false;
}

void Refresh() {
  HandleSignals();
  ReadAvailable();
  SettleStale(NowMs());
}

}  // namespace

}  // namespace platform::terminal

namespace platform {

using namespace platform::terminal;

InputEvent WaitEvent() {
  HandleSignals();
  Present();
  input_.tracker.BeginWait();
  // After the first look, each round's Pump has taken what came.
  Refresh();
  for (;;) {
    InputEvent event;
    if (TakeScreenChange()) return {EventKind::kKey, key::kScreenChanged};
    // The keyboard comes first, as on the PC, where the mouse is only asked when no key waits.
    if (TakeKey(&event)) {
      // The notice of a terminal too small says that Q leaves: it ends the program from any
      // screen, since the reader cannot see which one is running.
      if (SizeNoticeShown() && event.kind == EventKind::kKey && (event.code | 0x20) == 'q')
        ExitProgram(0);
      return event;
    }
    const uint64_t now = NowMs();
    while (!input_.queue.empty()) {
      const MouseReport report = input_.queue[0].mouse;
      input_.queue.pop_front();
      if (KeyCode code = input_.tracker.Apply(report, now); code != 0)
        return {EventKind::kKey, code};
    }
    if (KeyCode code = input_.tracker.Repeat(now); code != 0) return {EventKind::kKey, code};
    int64_t limit = -1;
    if (uint64_t due = 0; input_.tracker.NextRepeat(&due))
      limit = due > now ? static_cast<int64_t>(due - now) : 0;
    Pump(Timeout(now, limit));
  }
}

bool KeyEventWaiting() {
  Refresh();
  // Only what GetKey would return at once counts: a typed character beyond ASCII is left to
  // line input, and reporting it would make a timed wait block on the next key.
  for (size_t i = 0; i < input_.queue.size(); ++i)
    if (input_.queue[i].kind == InputKind::kKey) return true;
  return false;
}

uint8_t MouseButtonsHeld() {
  Refresh();
  return input_.buttons;
}

void RestartMouse() {
  Refresh();
  input_.queue.Filter([](const TerminalInput& queued) { return queued.kind != InputKind::kMouse; });
  input_.tracker.Reset();
  input_.buttons = 0;
}

void Sleep(int32_t milliseconds) {
  const uint64_t end = NowMs() + static_cast<uint64_t>(milliseconds > 0 ? milliseconds : 0);
  for (;;) {
    HandleSignals();
    const uint64_t now = NowMs();
    if (now >= end) return;
    Pump(Timeout(now, static_cast<int64_t>(end - now)));
  }
}

}  // namespace platform
