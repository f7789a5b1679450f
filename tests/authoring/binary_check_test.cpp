// tests/authoring/binary_check_test.cpp - inputs that are no text refused before they are built,
// and the texts that look odd but are text taken.
#include "authoring/binary_check.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "authoring/cli.hpp"
#include "authoring/error.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

// Feeds byte samples to BinaryCheck directly, then drives the same check through the build
// command. A table holds the samples with their encoding flags and the exact refusal expected, or
// null where the text must be taken. Further tests cover how much of an input is counted and which
// encoding names are wide, and the last one checks that --binary turns a refusal into a finished
// build.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

struct SniffCase {
  const char* name;
  std::string bytes;
  bool cp437;
  bool wide;
  const char* refusal;  // nullptr: taken
};

// Samples with a NUL pass their length, because a std::string made from a bare literal would end
// at the first NUL. The first of them is three lines of 4 bytes, 12 in all.
const SniffCase kCases[] = {
    {"plain text", "one\ntwo\r\n\tthree\f\n", false, false, nullptr},
    {"a NUL names its line", std::string("one\ntwo\nt\0o\n", 12), false, false,
     "in:3: looks like a binary file; --binary to build it anyway"},
    {"a NUL in code page 437 input too", std::string("\x01\x02\0", 3), true, false,
     "in:1: looks like a binary file; --binary to build it anyway"},
    {"code page 437 glyphs below 32 are text", Repeat("\x01\x02\x03 smile\n", 50), true, false,
     nullptr},
    {"a manual page overstruck with backspaces", Repeat("N\bNA\bAM\bME\bE\n", 50), false, false,
     nullptr},
    // 3 escapes in 63 bytes: more than one in 20.
    {"control characters in more than one byte of 20",
     Repeat("\x1B[1mred\x1B[0m and\x1B more text of a coloured log line\n", 20), false, false,
     "in: looks like a binary file; --binary to build it anyway"},
    // 2 escapes in 63 bytes: less than one in 20.
    {"a few escapes in a coloured log",
     Repeat("\x1B[1mred\x1B[0m and some more text of a coloured log line\n", 20), false, false,
     nullptr},
    {"a short text with a stray control character",
     "a\x1b"
     "b\n",
     false, false, nullptr},
    {"UTF-16 has NUL bytes in every text", std::string("a\0b\0\n\0", 6), false, true, nullptr},
};

TEST(BinaryCheck, NulBytesAndAShareOfControlCharacters) {
  for (const SniffCase& c : kCases) {
    SCOPED_TRACE(c.name);
    authoring::BinaryCheck check("in", c.cp437, c.wide);
    try {
      // In two pieces: the line count and the share go on across them.
      const size_t half = c.bytes.size() / 2;
      check.Feed(c.bytes.data(), half);
      check.Feed(c.bytes.data() + half, c.bytes.size() - half);
      check.Finish();
      // Reached only when neither Feed nor Finish threw, so a sample that should have been refused
      // fails here.
      EXPECT_EQ(c.refusal, nullptr);
    } catch (const authoring::Error& e) {
      ASSERT_NE(c.refusal, nullptr) << e.what();
      EXPECT_STREQ(e.what(), c.refusal);
    }
  }
}

TEST(BinaryCheck, OnlyTheFirst64KBAreCounted) {
  authoring::BinaryCheck check("in", false, false);
  const std::string text(authoring::kBinarySample, 'a');
  check.Feed(text.data(), text.size());
  // If these were counted too, half of all bytes would be control characters; the first piece has
  // already filled the sample, so they must not matter.
  const std::string controls(authoring::kBinarySample, '\x01');
  check.Feed(controls.data(), controls.size());
  EXPECT_NO_THROW(check.Finish());
}

TEST(BinaryCheck, WideEncodingNames) {
  for (const char* name : {"UTF-16", "utf16le", "UTF-32BE", "UCS-2", "ucs4"})
    EXPECT_TRUE(authoring::IsWideEncoding(name)) << name;
  for (const char* name : {"", "latin1", "UTF-8", "cp850", "windows-1252"})
    EXPECT_FALSE(authoring::IsWideEncoding(name)) << name;
}

TEST(BinaryBuild, AProgramIsRefusedUnlessAsked) {
  authoring_test::TempDir dir;
  authoring_test::WriteStub(dir / "stub");
  // The literal is split after the 7F escape because a hex escape takes in every hex digit that
  // follows, and E is one.
  authoring_test::WriteFile(dir / "prog", std::string("\x7F"
                                                      "ELF\x02\x01\x01\0\0\0\n",
                                                      11));
  std::vector<std::string> inputs = {dir / "prog"};
  // The tool's own test machine has this program; building it once made 21,233 replacements.
  if (access("/bin/true", R_OK) == 0) inputs.push_back("/bin/true");
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    std::ostringstream out, err;
    EXPECT_EQ(authoring::RunSelfdoc({"build", "--stub", dir / "stub", "-o", dir / "doc", input},
                                    out, err, "/nonexistent/selfdoc"),
              1);
    EXPECT_EQ(err.str(),
              "selfdoc: " + input + ":1: looks like a binary file; --binary to build it anyway\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "doc"));
    // The same input must build with Markdown forced on and forced off once --binary is given.
    for (const char* markdown : {"--no-markdown", "--markdown"}) {
      std::ostringstream out2, err2;
      EXPECT_EQ(authoring::RunSelfdoc({"build", "--stub", dir / "stub", "-o", dir / "doc",
                                       "--binary", markdown, input},
                                      out2, err2, "/nonexistent/selfdoc"),
                0)
          << err2.str();
      // The next input's check that a refusal leaves no document would otherwise find this one.
      std::filesystem::remove(dir / "doc");
    }
  }
}

}  // namespace
