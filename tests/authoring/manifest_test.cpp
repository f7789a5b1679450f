// tests/authoring/manifest_test.cpp - manifest refusals at their own line, with their real
// cause, and what the manifest's odd but valid lines mean.
#include "authoring/manifest.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "authoring/cli.hpp"
#include "authoring/error.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

std::string Refusal(const std::string& text) {
  try {
    authoring::ParseManifest(text, "m.ini");
    return "";
  } catch (const authoring::Error& e) {
    return e.what();
  }
}

struct RefusalCase {
  const char* what;
  std::string text;
  std::string says;
};

TEST(ParseManifest, RefusalsNameTheLineAndTheCause) {
  const RefusalCase cases[] = {
      {"a line longer than inih takes",
       "[document]\ntitle = " + std::string(300, 't') + "\nprint = on\n",
       "m.ini:2: the line has 308 characters; a manifest line holds at most 198"},
      {"a long colour value", "[document]\ntext-colors = white on " + std::string(250, 'x') + "\n",
       "m.ini:2: the line has 273 characters; a manifest line holds at most 198"},
      {"a section without its closing bracket", "[one.txt\ntitle = One\n",
       "m.ini:1: '[one.txt' has no closing ']'"},
      {"a NUL byte in a value", std::string("[document]\ntitle = a\0b\n", 22),
       "m.ini:2:10: a NUL byte; a manifest is a text file"},
      {"an empty colour", "[document]\ntitle = T\ntext-colors =\n",
       "m.ini:3: text-colors has no value"},
      {"an empty switch", "[a.txt]\nprint = \n", "m.ini:2: print has no value"},
      {"a key before any section", "title = T\n", "m.ini:1: a key before the first [section]"},
      {"a line that is no INI", "[document]\njust words\n",
       "m.ini:2: not a line of an INI file ([section] or key = value)"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Refusal(c.text), c.says);
  }
}

// A comment longer than inih's buffer is a comment all the same, and the lines after it keep
// their numbers.
TEST(ParseManifest, ALongCommentIsOnlyAComment) {
  const std::string text = "; " + std::string(300, 'c') + "\n# " + std::string(500, 'h') +
                           "\n[document]\ntitle = T\nbogus\n";
  EXPECT_EQ(Refusal(text), "m.ini:5: not a line of an INI file ([section] or key = value)");
  authoring::Manifest m = authoring::ParseManifest(text.substr(0, text.rfind("bogus")), "m.ini");
  EXPECT_EQ(m.document_title, "T");
  EXPECT_EQ(m.document_title_line, 4);
}

// Blanks inside the brackets do not make [ document ] a file's section.
TEST(ParseManifest, BlanksInsideTheBracketsOfDocument) {
  authoring::Manifest m =
      authoring::ParseManifest("[a.txt]\ntitle = A\n[ document ]\ntitle = D\n", "m.ini");
  ASSERT_EQ(m.sections.size(), 1u);
  EXPECT_EQ(m.sections[0].title, "A");
  EXPECT_EQ(m.document_title, "D");
  EXPECT_EQ(m.document_title_line, 4);
}

// A file the manifest names that cannot be read is reported at the manifest's line.
TEST(ParseManifest, AMissingFileIsReportedAtTheManifestsLine) {
  authoring_test::TempDir dir;
  authoring_test::WriteStub(dir / "stub");
  authoring_test::WriteFile(dir / "a.txt", "A\n");
  authoring_test::WriteFile(dir / "m.ini", "[a.txt]\ntitle = A\n\n[gone.txt]\ntitle = G\n");
  std::ostringstream out, err;
  EXPECT_EQ(authoring::RunSelfdoc(
                {"build", "--stub", dir / "stub", "-o", dir / "doc", "--manifest", dir / "m.ini"},
                out, err, "/nonexistent/selfdoc"),
            authoring::kExitError);
  EXPECT_EQ(err.str(), "selfdoc: " + dir / "m.ini" + ":4: [gone.txt] names " + dir / "gone.txt" +
                           ": cannot be read: No such file or directory\n");
}

}  // namespace
