// tests/authoring/strings_test.cpp - the one Trim, and the blanks each of its callers cuts.
#include "authoring/strings.hpp"

#include <gtest/gtest.h>

#include "authoring/colors.hpp"
#include "authoring/manifest.hpp"

namespace {

struct TrimCase {
  const char* text;
  const char* cut;  // null: the default blanks
  const char* trimmed;
};

constexpr TrimCase kTrimCases[] = {
    {"  two words  ", nullptr, "two words"},
    {"\t7\t", nullptr, "7"},
    {" \t ", nullptr, ""},
    {"", nullptr, ""},
    {"inner  \t blanks stay", nullptr, "inner  \t blanks stay"},
    {"line\r\n", nullptr, "line\r\n"},  // a line end is no blank of a value
    {" [a.txt] \r\n", " \t\r\n", "[a.txt]"},
    {"** Release 2.1 **", " *", "Release 2.1"},
    {"## Usage ##", " #", "Usage"},
    {"#C# and F#", " #", "C# and F"},
};

TEST(Trim, CutsOnlyAtTheEnds) {
  for (const TrimCase& c : kTrimCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.cut ? authoring::Trim(c.text, c.cut) : authoring::Trim(c.text), c.trimmed);
  }
}

// A colour's number may stand between tabs, as between spaces.
TEST(Trim, AColourNumberBetweenTabs) {
  EXPECT_EQ(authoring::ParseColors("\t14\t,\t1\t"), (authoring::Colors{14, 1}));
  EXPECT_EQ(authoring::ParseColor(" 7 "), 7);
  EXPECT_EQ(authoring::ParseColor("7\n"), std::nullopt);
}

// A manifest written with CR LF line ends names the same parts as one with LF, blanks inside
// the brackets included.
TEST(Trim, AManifestWithCrLfLineEnds) {
  authoring::Manifest m = authoring::ParseManifest(
      "[ document ]\r\ntitle = D\r\n[ a.txt ]\r\ntitle = A\r\n[b.txt]\r\n", "m.ini");
  EXPECT_EQ(m.document_title, "D");
  ASSERT_EQ(m.sections.size(), 2u);
  EXPECT_EQ(m.sections[0].file, "a.txt");
  EXPECT_EQ(m.sections[0].title, "A");
  EXPECT_EQ(m.sections[1].file, "b.txt");
}

}  // namespace
