// fuzz/input_decoder_fuzz.cpp - arbitrary terminal bytes through the key and mouse decoder.
//
// Decoded as the terminal backend does it: DecodeInput until it waits for more, then once with
// final set. Properties: every step takes bytes it was given and, once final, always takes at
// least one (else the backend would wait on them for ever without blocking); keys are never 0;
// typed characters are 128 to 255; mouse reports have columns and rows from 1; the same bytes
// arriving one at a time decode to the same inputs; and MouseTracker reports only mouse codes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_file.hpp"
#include "kit/kit.hpp"
#include "platform/linux/input_decoder.hpp"

namespace {

using platform::terminal::DecodeInput;
using platform::terminal::DecodeStep;
using platform::terminal::InputKind;
using platform::terminal::TerminalInput;

bool Same(const TerminalInput& a, const TerminalInput& b) {
  if (a.kind != b.kind || a.code != b.code) return false;
  if (a.kind != InputKind::kMouse) return true;
  return a.mouse.action == b.mouse.action && a.mouse.button == b.mouse.button &&
         a.mouse.column == b.mouse.column && a.mouse.row == b.mouse.row;
}

// Decodes what can be decided now; with final, everything. Returns the bytes taken.
size_t DecodeAvailable(const uint8_t* bytes, size_t length, bool final,
                       std::vector<TerminalInput>* out) {
  size_t at = 0;
  while (at < length) {
    if (platform::terminal::SettleDelayMs(bytes + at, length - at) <= 0)
      fuzz::Broken("a settle delay of no time");
    DecodeStep step = DecodeInput(bytes + at, length - at, false);
    if (step.consumed == 0) {
      if (!final) break;
      step = DecodeInput(bytes + at, length - at, true);
      if (step.consumed == 0) fuzz::Broken("a final decode took no bytes");
    }
    if (step.consumed > length - at) fuzz::Broken("a step took more bytes than it was given");
    at += step.consumed;
    if (!step.has_input) continue;
    const TerminalInput& in = step.input;
    if (in.kind == InputKind::kKey && in.code == 0) fuzz::Broken("a key of code 0");
    if (in.kind == InputKind::kChar && in.code < 128) fuzz::Broken("a typed character below 128");
    if (in.kind == InputKind::kMouse && (in.mouse.column < 1 || in.mouse.row < 1))
      fuzz::Broken("a mouse report off the screen");
    out->push_back(in);
  }
  return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TerminalInput> at_once;
  DecodeAvailable(data, size, true, &at_once);

  // The same bytes one at a time, as a slow link delivers them.
  std::vector<TerminalInput> one_by_one;
  std::vector<uint8_t> pending;
  for (size_t i = 0; i < size; ++i) {
    pending.push_back(data[i]);
    const size_t taken = DecodeAvailable(pending.data(), pending.size(), false, &one_by_one);
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(taken));
  }
  DecodeAvailable(pending.data(), pending.size(), true, &one_by_one);
  if (at_once.size() != one_by_one.size()) fuzz::Broken("split input decodes to other inputs");
  for (size_t i = 0; i < at_once.size(); ++i)
    if (!Same(at_once[i], one_by_one[i])) fuzz::Broken("split input decodes to another input");

  platform::terminal::MouseTracker tracker;
  uint64_t now = 0;
  for (const TerminalInput& in : at_once) {
    now += 1000;
    if (in.kind != InputKind::kMouse) {
      tracker.BeginWait();
      continue;
    }
    const platform::KeyCode code = tracker.Apply(in.mouse, now);
    if (code != 0 && (code < platform::key::kMouseUp || code > platform::key::kLeftButton))
      fuzz::Broken("the mouse gave a code that is no mouse event");
    if (tracker.Repeat(now + 250) == 0 && tracker.Buttons() != 0)
      fuzz::Broken("a held button did not repeat");
  }
  return 0;
}
