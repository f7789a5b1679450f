// platform/dos/clock.cpp - waits measured by the BIOS clock, 18.2 ticks a second.
//
// A wait of n milliseconds lasts until the tick counter has moved on by n * 18.2 / 1000 ticks;
// the fraction of a tick left over is carried into the next wait, so that ten waits of 100 ms
// last a second, not ten ticks of rounding each.
#include "platform/dos/bios.hpp"
#include "platform/dos/dos.hpp"
#include "platform/platform.hpp"

namespace {

// The counter goes back to 0 at midnight, after this many ticks.
constexpr uint32_t kTicksPerDay = 0x1800B0;
// Ticks in tenths of a thousandth: 18.2 ticks a second are 182 per 10000 ms.
constexpr uint32_t kTickParts = 10000;
constexpr uint32_t kPartsPerMs = 182;

uint32_t carried_parts_ = 0;

uint32_t TicksSince(uint32_t start) {
  const uint32_t now = dos::BiosTicks();
  return now >= start ? now - start : now + kTicksPerDay - start;
}

}  // namespace

namespace dos {

void GiveUpTimeSlice() {
  Regs r;
  r.ax = 0x1680;
  Interrupt<0x2F>(r);
}

}  // namespace dos

namespace platform {

void Sleep(int32_t milliseconds) {
  while (milliseconds > 0) {
    // In steps short enough that the product stays within 32 bits.
    const int32_t step = milliseconds < 10000 ? milliseconds : 10000;
    milliseconds -= step;
    const uint32_t parts = carried_parts_ + static_cast<uint32_t>(step) * kPartsPerMs;
    const uint32_t ticks = parts / kTickParts;
    carried_parts_ = parts % kTickParts;
    const uint32_t start = dos::BiosTicks();
    while (TicksSince(start) < ticks)
      dos::GiveUpTimeSlice();
  }
}

}  // namespace platform
