// tests/authoring/usage_test.cpp - command lines that are wrong: exit code 2 and what is wrong.
#include <gtest/gtest.h>

#include <sstream>

#include "authoring/cli.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

// Only the first line of the error output is compared, so whatever follows it may change freely.
struct UsageCase {
  std::vector<std::string> args;
  const char* first_line;
};

// The escape byte in the third command must come back as the two characters \e. Echoed raw, the
// sequence would act on the terminal that shows the message.
TEST(SelfdocUsage, AWrongCommandLineSaysWhatIsWrong) {
  const UsageCase cases[] = {
      {{"bogus"}, "selfdoc: 'bogus' is not a command (build, inspect, extract, verify, preview)"},
      {{"build", "-o", "x"},
       "selfdoc: build: no input files (give FILE... or a manifest that names them)"},
      {{"\x1b[2Jbogus"},
       "selfdoc: '\\e[2Jbogus' is not a command (build, inspect, extract, verify, preview)"},
  };
  for (const UsageCase& c : cases) {
    // The trace takes the first argument, so a case needs at least one.
    SCOPED_TRACE(c.args[0]);
    std::ostringstream out, err;
    EXPECT_EQ(authoring::RunSelfdoc(c.args, out, err, "/nonexistent/selfdoc"),
              authoring::kExitUsage);
    // If the output has no line end, find gives npos and the whole of it is compared.
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), c.first_line);
  }
}

struct TitleCase {
  std::string title;
  std::string says;
};

// A title that code page 437 cannot hold is refused with its first such character named.
TEST(SelfdocMessages, ATitleErrorNamesTheCharacter) {
  // The stub and the input file are real, which leaves the title as the thing to refuse.
  authoring_test::TempDir dir;
  authoring_test::WriteStub(dir / "stub");
  authoring_test::WriteFile(dir / "a.txt", "A\n");
  // Positions count characters, not bytes: in the last title the é takes two bytes, so the stray
  // 0xFF is byte 6 but character 5. It decodes to no character, so the message names the byte
  // instead of a U+ number.
  const TitleCase cases[] = {
      {"ab\xE4\xB8\xAD", "character 3, U+4E2D (\xE4\xB8\xAD), has no place in code page 437"},
      {"a\x1b[2J", "character 2, U+001B, has no place in code page 437"},
      {"caf\xC3\xA9\xFF", "character 5, the byte 0xFF, is not UTF-8"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.says);
    std::ostringstream out, err;
    EXPECT_EQ(authoring::RunSelfdoc({"build", "--stub", dir / "stub", "-o", dir / "doc", "--title",
                                     c.title, dir / "a.txt", dir / "a.txt"},
                                    out, err, "/nonexistent/selfdoc"),
              authoring::kExitError);
    EXPECT_NE(err.str().find("--title '"), std::string::npos) << err.str();
    // The closing quote before the reason and the line end after it pin the reason down in full.
    // How the title is shown between the quotes is not checked.
    EXPECT_NE(err.str().find("': " + c.says + "\n"), std::string::npos) << err.str();
  }
}

// A damaged or cut document is refused by extract with what is wrong; --force writes what can be
// read of it and says that it is damaged.
TEST(SelfdocMessages, ExtractOfADamagedFile) {
  authoring_test::TempDir dir;
  authoring_test::WriteStub(dir / "stub");
  // The 2000 letters wrap into 25 lines of 80, so a cut at the end can lose the last line and
  // still leave whole lines to read.
  authoring_test::WriteFile(dir / "b.txt", std::string(2000, 'b') + "\nlast line\n");
  std::ostringstream out, err;
  ASSERT_EQ(
      authoring::RunSelfdoc({"build", "--stub", dir / "stub", "-o", dir / "doc", dir / "b.txt"},
                            out, err, "/nonexistent/selfdoc"),
      0)
      << err.str();
  std::vector<uint8_t> doc = authoring_test::ReadBytes(dir / "doc");
  // The stub alone has 1000 bytes, so the subtraction cannot wrap below zero.
  doc.resize(doc.size() - 300);  // cut inside the block
  authoring_test::WriteFile(dir / "cut", std::string(doc.begin(), doc.end()));

  std::ostringstream out1, err1;
  EXPECT_EQ(authoring::RunSelfdoc({"extract", dir / "cut"}, out1, err1, ""), authoring::kExitError);
  // Without --force no text goes out at all, not even the part that could be read.
  EXPECT_EQ(out1.str(), "");
  EXPECT_EQ(err1.str().rfind("selfdoc: " + dir / "cut" + ": is damaged: ", 0), 0u) << err1.str();
  EXPECT_NE(err1.str().find("the checksum does not hold"), std::string::npos) << err1.str();
  EXPECT_NE(err1.str().find("(--force writes what can be read of it)"), std::string::npos);

  std::ostringstream out2, err2;
  // With --force the exit code is 0 despite the damage, so only the warning on the error stream
  // tells a caller of it.
  EXPECT_EQ(authoring::RunSelfdoc({"extract", dir / "cut", "--force"}, out2, err2, ""), 0);
  EXPECT_EQ(out2.str().rfind(std::string(80, 'b') + "\n", 0), 0u) << "the lines that were read";
  // This line stood at the end of the text, in the part that was cut off.
  EXPECT_EQ(out2.str().find("last line"), std::string::npos);
  EXPECT_EQ(err2.str().rfind("selfdoc: warning: " + dir / "cut" + ": is damaged: ", 0), 0u)
      << err2.str();
}

}  // namespace
