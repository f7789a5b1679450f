// tests/platform/linux/cups/print_stream_test.cpp - when a CUPS destination counts as ready, and
// the text a queue with a driver gets.
#include "platform/linux/cups/print_stream.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::terminal::kDriverBytesPerByte;
using platform::terminal::WhyNotReady;

// The driver text of a stream, through a buffer of the size the interface asks for.
std::string DriverText(const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> text(stream.size() * kDriverBytesPerByte);
  size_t n = platform::terminal::DriverText(stream.data(), stream.size(), text.data());
  return std::string(text.begin(), text.begin() + static_cast<long>(n));
}

struct ReadyCase {
  const char* name;
  const char* accepting;
  const char* state;
  const char* reasons;
  std::string why;  // empty: ready
};

TEST(PrinterReadiness, FromTheDestinationsAttributes) {
  const ReadyCase cases[] = {
      {"idle", "true", "3", "none", ""},
      {"printing", "true", "4", "none", ""},
      {"nothing reported", nullptr, nullptr, nullptr, ""},
      {"refusing jobs", "false", "3", "none", "the printer q does not accept jobs"},
      {"stopped", "true", "5", "paused", "the printer q is stopped"},
      {"out of paper", "true", "3", "media-empty", "the printer q reports media-empty"},
      {"jammed after a warning", "true", "4", "toner-low-warning,media-jam",
       "the printer q reports media-jam"},
      {"offline", "true", "3", "offline-report,offline", "the printer q reports offline"},
      {"any error", "true", "3", "cups-missing-filter-error",
       "the printer q reports cups-missing-filter-error"},
      {"warnings and reports only", "true", "3",
       "media-empty-warning,cups-insecure-filter-warning,toner-low-report", ""},
      {"connecting", "true", "4", "connecting-to-device", ""},
  };
  for (const ReadyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(WhyNotReady("q", c.accepting, c.state, c.reasons).text), c.why);
  }
}

TEST(PrinterReadiness, ALongNameIsCutOffNotWrittenPast) {
  const std::string name(400, 'n');
  const std::string why = WhyNotReady(name.c_str(), "false", "3", "none").text;
  EXPECT_EQ(why.size(), sizeof(platform::terminal::PrinterText::text) - 1);
  EXPECT_EQ(why.substr(0, 14), "the printer nn");
}

TEST(DriverText, GlyphsAsOnScreenAndControlsKept) {
  // ╔═╗, "café" with é as 130, a 0 byte and the line end and form feed of the stream.
  const std::vector<uint8_t> stream = {0xC9, 0xCD, 0xBB, 'c', 'a', 'f', 0x82,
                                       0,    13,   10,   12,  13,  10};
  const std::string expected =
      "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"
      "caf\xC3\xA9 \r\n\x0c\r\n";
  EXPECT_EQ(DriverText(stream), expected);
}

TEST(DriverText, OtherControlBytesShowTheirGlyphs) {
  // A tab and an escape inside a line are the screen's glyphs, not controls for the printer.
  const std::vector<uint8_t> stream = {9, 27};
  const std::string expected = "\xE2\x97\x8B\xE2\x86\x90";  // ○ ←
  EXPECT_EQ(DriverText(stream), expected);
}

}  // namespace
