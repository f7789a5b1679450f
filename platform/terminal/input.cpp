// platform/terminal/input.cpp - keys and the mouse from the terminal's raw bytes, and the waits.
//
// Bytes are read from standard input whenever anything waits or asks (so that the buttons held
// are known during a Delay), decoded at once and queued. Every wait blocks in poll() on the
// terminal and the signal pipe, with a timeout only while an escape sequence may still be
// completing or a held button is due to repeat.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>

#include "platform/backend.hpp"
#include "platform/terminal/input_decoder.hpp"
#include "platform/terminal/terminal.hpp"

namespace platform::terminal {

namespace {

// Far more than anyone types ahead; beyond it input is dropped rather than memory grown.
constexpr size_t kQueueLimit = 4096;

struct InputState {
  std::string pending;  // bytes read and not yet decoded: the start of a sequence
  uint64_t last_byte_ms = 0;
  std::deque<TerminalInput> queue;
  MouseTracker tracker;
  uint8_t buttons = 0;  // as the reports read so far leave them, queued or not
};
InputState input_;

void Decode(bool final) {
  while (!input_.pending.empty()) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(input_.pending.data());
    DecodeStep step = DecodeInput(bytes, input_.pending.size(), final);
    if (step.consumed == 0) return;
    input_.pending.erase(0, step.consumed);
    if (!step.has_input) continue;
    if (step.input.kind == InputKind::kMouse)
      input_.buttons = ButtonsAfter(input_.buttons, step.input.mouse);
    if (input_.queue.size() < kQueueLimit) input_.queue.push_back(step.input);
  }
}

// Reads what the terminal has sent, without blocking.
void ReadAvailable() {
  for (;;) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&fd, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    if (fd.revents & (POLLERR | POLLNVAL)) TerminalLost();
    if ((fd.revents & POLLIN) == 0) {
      if (fd.revents & POLLHUP) TerminalLost();
      return;
    }
    char buffer[4096];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) TerminalLost();
    input_.pending.append(buffer, static_cast<size_t>(n));
    input_.last_byte_ms = NowMs();
    Decode(false);
  }
}

// When the incomplete bytes waiting are to be decided without their rest.
uint64_t SettleAt() {
  const auto* bytes = reinterpret_cast<const uint8_t*>(input_.pending.data());
  return input_.last_byte_ms + static_cast<uint64_t>(SettleDelayMs(bytes, input_.pending.size()));
}

// A sequence left incomplete for its delay is decided: a lone Esc is the Esc key.
void SettleStale(uint64_t now) {
  if (!input_.pending.empty() && now >= SettleAt()) Decode(true);
}

// Waits up to timeout_ms (-1: without end) for bytes or a signal, and takes what came.
void Pump(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
  const nfds_t count = WakeFd() >= 0 ? 2 : 1;
  int ready = poll(fds, count, timeout_ms);
  if (ready < 0 && errno != EINTR) TerminalLost();
  HandleSignals();
  if (ready > 0 && fds[0].revents != 0) ReadAvailable();
  SettleStale(NowMs());
}

// The time until the pending escape sequence is settled, or limit if that is sooner or none.
int Timeout(uint64_t now, int64_t limit) {
  int64_t timeout = limit;
  if (!input_.pending.empty()) {
    int64_t left = static_cast<int64_t>(SettleAt()) - static_cast<int64_t>(now);
    if (left < 0) left = 0;
    if (timeout < 0 || left < timeout) timeout = left;
  }
  return timeout > 1000000 ? 1000000 : static_cast<int>(timeout);
}

bool TakeKey(backend::InputEvent* event) {
  for (auto it = input_.queue.begin(); it != input_.queue.end(); ++it) {
    if (it->kind == InputKind::kMouse) continue;
    event->kind =
        it->kind == InputKind::kChar ? backend::EventKind::kChar : backend::EventKind::kKey;
    event->code = it->code;
    input_.queue.erase(it);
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

namespace platform::backend {

using namespace platform::terminal;

InputEvent WaitEvent() {
  HandleSignals();
  Present();
  input_.tracker.BeginWait();
  for (;;) {
    Refresh();
    InputEvent event;
    // The keyboard comes first, as on the PC, where the mouse is only asked when no key waits.
    if (TakeKey(&event)) return event;
    const uint64_t now = NowMs();
    while (!input_.queue.empty()) {
      const MouseReport report = input_.queue.front().mouse;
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

bool KeyWaiting() {
  Refresh();
  for (const TerminalInput& queued : input_.queue)
    if (queued.kind != InputKind::kMouse) return true;
  return false;
}

uint8_t MouseButtons() {
  Refresh();
  return input_.buttons;
}

void ResetMouse() {
  Refresh();
  std::deque<TerminalInput> keys;
  for (const TerminalInput& queued : input_.queue)
    if (queued.kind != InputKind::kMouse) keys.push_back(queued);
  input_.queue.swap(keys);
  input_.tracker.Reset();
  input_.buttons = 0;
}

void Delay(int32_t milliseconds) {
  const uint64_t end = NowMs() + static_cast<uint64_t>(milliseconds > 0 ? milliseconds : 0);
  for (;;) {
    HandleSignals();
    const uint64_t now = NowMs();
    if (now >= end) return;
    Pump(Timeout(now, static_cast<int64_t>(end - now)));
  }
}

}  // namespace platform::backend
