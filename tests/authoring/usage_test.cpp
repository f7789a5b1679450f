// tests/authoring/usage_test.cpp - command lines that are wrong: exit code 2 and what is wrong.
#include <gtest/gtest.h>

#include <sstream>

#include "authoring/cli.hpp"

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

}  // namespace
