// platform/linux/cups/print_stream.hpp - the printer's pure parts: whether a CUPS destination can
// print now, and the print stream as text for a queue with a driver.
//
// No CUPS calls here, so that the unit tests can run them without a scheduler. Texts are fixed
// buffers, so that the viewer stub needs no C++ runtime library for printing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::terminal {

// A reason of the printer's, or why a job failed; longer texts are cut off.
struct PrinterText {
  char text[256] = {};
};

// A printer-state-reasons keyword that means the printer cannot print now. A "-warning" or
// "-report" reason never stops it; an "-error" one always does; an unmarked one when it names
// such a condition (out of paper, jammed, offline, paused, a cover open ...).
bool ReasonStopsPrinting(const char* reason, size_t length);

// The text for a printer stopped by that reason (length bytes, no zero needed).
PrinterText StoppedBy(const char* name, const char* reason, size_t length);

// Why a destination with these attributes (each null when not reported) cannot take a job now;
// an empty text when it can. reasons is the comma-separated printer-state-reasons.
PrinterText WhyNotReady(const char* name, const char* accepting_jobs, const char* state,
                        const char* reasons);

// The most bytes DriverText makes of one byte of the stream.
constexpr size_t kDriverBytesPerByte = 3;

// The stream for a driver: every code page 437 byte as UTF-8, the glyph the screen shows for
// it, except carriage return, line feed and form feed, which keep starting lines and pages.
// text holds at least count * kDriverBytesPerByte bytes; returns how many were written.
size_t DriverText(const uint8_t* bytes, size_t count, uint8_t* text);

}  // namespace platform::terminal
