// platform/terminal/print_stream.cpp - printer readiness from CUPS attributes, and driver text.
#include "platform/terminal/print_stream.hpp"

#include <cstring>

#include "platform/cp437.hpp"

namespace platform::terminal {

bool ReasonStopsPrinting(std::string_view reason) {
  auto ends_with = [&](std::string_view suffix) {
    // The size test comes first because substr throws when the start, an unsigned difference that
    // would wrap, lies past the end.
    return reason.size() >= suffix.size() && reason.substr(reason.size() - suffix.size()) == suffix;
  };
  // The suffix outranks the list below: "media-empty-warning" returns false here, though plain
  // "media-empty" stops printing.
  if (ends_with("-warning") || ends_with("-report")) return false;
  if (ends_with("-error")) return true;
  static constexpr std::string_view kStopping[] = {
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
  // Whole keywords are compared, so "none" or an unknown reason does not stop printing.
  for (std::string_view stopping : kStopping)
    if (reason == stopping) return true;
  return false;
}

std::string WhyNotReady(const char* name, const char* accepting_jobs, const char* state,
                        const char* reasons) {
  const std::string printer = std::string("the printer ") + (name != nullptr ? name : "");
  // An attribute that is null is skipped, so a destination reporting nothing counts as ready.
  if (accepting_jobs != nullptr && std::strcmp(accepting_jobs, "true") != 0 &&
      std::strcmp(accepting_jobs, "1") != 0)
    return printer + " does not accept jobs";
  // IPP printer-state 5: stopped.
  if (state != nullptr && std::strcmp(state, "5") == 0) return printer + " is stopped";
  std::string_view rest = reasons != nullptr ? reasons : "";
  // Takes one keyword per pass: "media-low-warning,media-jam" is cut at 17, the first part passes,
  // and "media-jam" is then reported. Without a comma, substr(0, npos) takes the whole rest and
  // the loop ends.
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view reason = rest.substr(0, comma);
    if (ReasonStopsPrinting(reason)) return printer + " reports " + std::string(reason);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return std::string();
}

std::vector<uint8_t> DriverText(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> text;
  // Only a first guess at the size; box-drawing glyphs take three bytes each, and the vector grows
  // if needed.
  text.reserve(bytes.size() + bytes.size() / 2);
  for (uint8_t b : bytes) {
    if (b == 10 || b == 12 || b == 13) {
      text.push_back(b);
      continue;
    }
    char glyph[4];
    int n = Cp437ToUtf8(b, glyph);
    text.insert(text.end(), glyph, glyph + n);
  }
  return text;
}

}  // namespace platform::terminal
