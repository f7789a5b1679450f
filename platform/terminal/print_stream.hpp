// platform/terminal/print_stream.hpp - the printer's pure parts: whether a CUPS destination can
// print now, and the print stream as text for a queue with a driver.
//
// No CUPS calls here, so that the unit tests can run them without a scheduler.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::terminal {

// A printer-state-reasons keyword that means the printer cannot print now. A "-warning" or
// "-report" reason never stops it; an "-error" one always does; an unmarked one when it names
// such a condition (out of paper, jammed, offline, paused, a cover open ...).
bool ReasonStopsPrinting(std::string_view reason);

// Why a destination with these attributes (each null when not reported) cannot take a job now;
// empty when it can. reasons is the comma-separated printer-state-reasons.
std::string WhyNotReady(const char* name, const char* accepting_jobs, const char* state,
                        const char* reasons);

// The stream for a driver: every code page 437 byte as UTF-8, the glyph the screen shows for
// it, except carriage return, line feed and form feed, which keep starting lines and pages.
std::vector<uint8_t> DriverText(const std::vector<uint8_t>& bytes);

}  // namespace platform::terminal
