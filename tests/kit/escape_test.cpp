// tests/kit/escape_test.cpp - the escaping of names and values for messages.
#include "kit/escape.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how text is made fit for messages, through a helper that calls EscapeText with a buffer
// of a chosen capacity and returns the part written. The table pairs raw bytes with what must be
// shown, and the last test narrows the buffer. The helper also checks on every call that a
// terminating zero stands right behind the returned length.
std::string Escape(const std::string& text, int capacity = 1024) {
  std::string out(static_cast<size_t>(capacity), '?');
  int n = platform::EscapeText(text.c_str(), out.data(), capacity);
  EXPECT_EQ(out[static_cast<size_t>(n)], '\0');
  out.resize(static_cast<size_t>(n));
  return out;
}

struct EscapeCase {
  const char* what;
  const char* text;
  const char* shown;
};

// Some literals are split because a hex escape in C++ takes in every hex digit that follows, so
// \x9b and 31m must not touch.
constexpr EscapeCase kEscapeCases[] = {
    {"plain ASCII", "manual.txt", "manual.txt"},
    {"valid UTF-8 beyond ASCII", "caf\xC3\xA9 \xE2\x94\x80 \xF0\x9F\x98\x80",
     "caf\xC3\xA9 \xE2\x94\x80 \xF0\x9F\x98\x80"},
    {"a title and clipboard sequence", "\x1b]0;PWNED\a\x1b]52;c;SGk=\a\x1b[2J",
     "\\e]0;PWNED\\x07\\e]52;c;SGk=\\x07\\e[2J"},
    {"other C0 controls and DEL", "a\tb\nc\rd\x7f", "a\\x09b\\x0ac\\x0dd\\x7f"},
    {"a lone C1 byte (CSI)",
     "\x9b"
     "31m",
     "\\x9b31m"},
    {"C1 CSI encoded in UTF-8",
     "\xC2\x9b"
     "31m",
     "\\u009b31m"},
    {"a right-to-left override",
     "txt.\xE2\x80\xAE"
     "exe",
     "txt.\\u202eexe"},
    {"the bidirectional isolates and marks", "\xE2\x81\xA6\xE2\x80\x8F\xD8\x9C",
     "\\u2066\\u200f\\u061c"},
    {"a backslash is doubled", "a\\e", "a\\\\e"},
    {"an overlong slash", "\xC0\xAF", "\\xc0\\xaf"},
    {"a surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"a sequence cut short", "ab\xE2\x94", "ab\\xe2\\x94"},
};

TEST(EscapeText, ShowsEveryControlAsAnEscape) {
  for (const EscapeCase& c : kEscapeCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Escape(c.text), c.shown);
  }
}

// A full buffer cuts the text before an escape that does not fit whole.
TEST(EscapeText, CutsAtAWholeEscape) {
  // The escape takes two characters and the zero one more, so "ab\\e" needs 5 bytes and 4 hold
  // only "ab".
  EXPECT_EQ(Escape("ab\x1b", 4), "ab");
  EXPECT_EQ(Escape("ab\x1b", 5), "ab\\e");
  EXPECT_EQ(Escape("\xE2\x94\x80\xE2\x94\x80", 6), "\xE2\x94\x80");
  EXPECT_EQ(Escape("", 1), "");
  EXPECT_EQ(platform::EscapeText(nullptr, nullptr, 0), 0);
}

}  // namespace
