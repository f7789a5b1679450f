// tests/authoring/usage_test.cpp - command lines that are wrong: exit code 2 and what is wrong.
#include <gtest/gtest.h>

#include <sstream>

#include "authoring/cli.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

struct UsageCase {
  std::vector<std::string> args;
  const char* first_line;
};

TEST(SelfdocUsage, AWrongCommandLineSaysWhatIsWrong) {
  const UsageCase cases[] = {
      {{"bogus"}, "selfdoc: 'bogus' is not a command (build, inspect, extract, verify)"},
      {{"build", "-o", "x"},
       "selfdoc: build: no input files (give FILE... or a manifest that names them)"},
      {{"\x1b[2Jbogus"},
       "selfdoc: '\\e[2Jbogus' is not a command (build, inspect, extract, verify)"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::ostringstream out, err;
    EXPECT_EQ(authoring::RunSelfdoc(c.args, out, err, "/nonexistent/selfdoc"),
              authoring::kExitUsage);
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), c.first_line);
  }
}

struct TitleCase {
  std::string title;
  std::string says;
};

// A title that code page 437 cannot hold is refused with its first such character named.
TEST(SelfdocMessages, ATitleErrorNamesTheCharacter) {
  authoring_test::TempDir dir;
  authoring_test::WriteStub(dir / "stub");
  authoring_test::WriteFile(dir / "a.txt", "A\n");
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
    EXPECT_NE(err.str().find("': " + c.says + "\n"), std::string::npos) << err.str();
  }
}

}  // namespace
