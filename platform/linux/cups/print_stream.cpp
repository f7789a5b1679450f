// platform/linux/cups/print_stream.cpp - printer readiness from CUPS attributes, and driver text.
#include "platform/linux/cups/print_stream.hpp"

#include <cstdio>
#include <cstring>

#include "format/cp437.hpp"

namespace platform::terminal {

namespace {

// Decides from a printer's attributes, already turned into text, whether it can print, and
// converts CP437 bytes to UTF-8 for its driver. WhyNotReady checks acceptance, then state, then
// the list of reasons, and the first obstacle gives the message; ReasonStopsPrinting judges one
// reason and StoppedBy words it. Reasons are passed as pointer and length because they are slices
// of a comma-separated list with no zero of their own.
bool EndsWith(const char* text, size_t length, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return length >= n && std::memcmp(text + length - n, suffix, n) == 0;
}

}  // namespace

// The suffix is judged before the list: "media-empty-warning" does not stop printing, any reason
// ending in "-error" does, and a bare "media-empty" is found in the list by exact match.
bool ReasonStopsPrinting(const char* reason, size_t length) {
  if (EndsWith(reason, length, "-warning") || EndsWith(reason, length, "-report")) return false;
  if (EndsWith(reason, length, "-error")) return true;
  static constexpr const char* kStopping[] = {
      "media-empty",
      "media-needed",
      "media-jam",
      "offline",
      "paused",
      "shutdown",
      "moving-to-paused",
      "door-open",
      "cover-open",
      "toner-empty",
      "marker-supply-empty",
      "input-tray-missing",
      "output-area-full",
      "output-tray-missing",
      "spool-area-full",
      "interlock-open",
  };
  for (const char* stopping : kStopping)
    if (std::strlen(stopping) == length && std::memcmp(reason, stopping, length) == 0) return true;
  return false;
}

PrinterText StoppedBy(const char* name, const char* reason, size_t length) {
  PrinterText why;
  // Limited before the cast, so that a huge length cannot become a negative precision, which would
  // make snprintf read on to a zero.
  const int shown =
      length > sizeof why.text ? static_cast<int>(sizeof why.text) : static_cast<int>(length);
  std::snprintf(why.text, sizeof why.text, "the printer %s reports %.*s",
                name != nullptr ? name : "", shown, reason);
  return why;
}

// A null argument skips its check, so an attribute the server did not send does not count against
// the printer.
PrinterText WhyNotReady(const char* name, const char* accepting_jobs, const char* state,
                        const char* reasons) {
  PrinterText why;
  const char* printer = name != nullptr ? name : "";
  if (accepting_jobs != nullptr && std::strcmp(accepting_jobs, "true") != 0 &&
      std::strcmp(accepting_jobs, "1") != 0) {
    std::snprintf(why.text, sizeof why.text, "the printer %s does not accept jobs", printer);
    return why;
  }
  // IPP printer-state 5: stopped.
  if (state != nullptr && std::strcmp(state, "5") == 0) {
    std::snprintf(why.text, sizeof why.text, "the printer %s is stopped", printer);
    return why;
  }
  const char* rest = reasons != nullptr ? reasons : "";
  // For "media-low,media-empty" the first slice has length 9 and does not stop printing, rest
  // moves on by 10, and the second slice is reported.
  while (*rest != 0) {
    const char* comma = std::strchr(rest, ',');
    const size_t length = comma != nullptr ? static_cast<size_t>(comma - rest) : std::strlen(rest);
    if (ReasonStopsPrinting(rest, length)) return StoppedBy(printer, rest, length);
    rest += comma != nullptr ? length + 1 : length;
  }
  return why;
}

// No capacity is passed and no zero is written: text needs room for the growth, and four bytes for
// each input byte are enough, as glyph holds no more.
size_t DriverText(const uint8_t* bytes, size_t count, uint8_t* text) {
  size_t length = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    // Line feed, form feed and carriage return stay control codes, so that lines and pages still
    // break.
    if (b == 10 || b == 12 || b == 13) {
      text[length++] = b;
      continue;
    }
    char glyph[4];
    const int n = Cp437ToUtf8(b, glyph);
    std::memcpy(text + length, glyph, static_cast<size_t>(n));
    length += static_cast<size_t>(n);
  }
  return length;
}

}  // namespace platform::terminal
