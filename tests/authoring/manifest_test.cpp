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

// The keys a section takes, as the section holds them: only what was set, by name.
std::string SetKeys(const authoring::ManifestSection& s) {
  std::string out;
  const auto add = [&out](const std::string& text) { out += (out.empty() ? "" : " | ") + text; };
  const auto pair = [](const authoring::Colors& c) {
    return std::to_string(c.fg) + "," + std::to_string(c.bg);
  };
  const auto on = [](bool value) { return std::string(value ? "on" : "off"); };
  if (s.title) add("title '" + *s.title + "'");
  if (s.text_colors) add("text-colors " + pair(*s.text_colors));
  if (s.status_colors) add("status-colors " + pair(*s.status_colors));
  if (s.print_enabled) add("print " + on(*s.print_enabled));
  if (s.split) add("split " + on(*s.split));
  if (s.split_at) add("split-at '" + *s.split_at + "'");
  if (s.split_lines) add("split-lines " + std::to_string(*s.split_lines));
  if (s.encoding) add("encoding '" + *s.encoding + "'");
  if (s.markdown) add("markdown " + on(*s.markdown));
  return out;
}

struct SectionKeyCase {
  const char* lines;  // the keys, one a line, below the part's [name] line
  const char* holds;  // what the part then holds, or the refusal of its second line
};

// Each key as the guide's manifest page writes it, in a file's part and in [document], whose
// section keys are the defaults of every section.
constexpr SectionKeyCase kSectionKeys[] = {
    {"text-colors = yellow on blue", "text-colors 14,1"},
    {"text-colours = 14/1", "text-colors 14,1"},
    {"status-colors = black on light-grey", "status-colors 0,7"},
    {"status-colours = 0,7", "status-colors 0,7"},
    {"text-colors = Light-Gray on BLUE", "text-colors 7,1"},
    {"print = off", "print off"},
    {"print = yes", "print on"},
    {"split = off", "split off"},
    {"split = 1", "split on"},
    {"split = false", "split off"},
    {"markdown = on", "markdown on"},
    {"markdown = no", "markdown off"},
    {"split-at = ^Chapter [0-9]+", "split-at '^Chapter [0-9]+'"},
    {"split-at = ^(Part|Annex) ", "split-at '^(Part|Annex)'"},  // the value's blanks go
    {"split-lines = 400", "split-lines 400"},
    {"split-lines = 1", "split-lines 1"},
    {"split-lines = 790", "split-lines 790"},
    {"split-lines = 300 ; a comment after a blank", "split-lines 300"},
    {"encoding = windows-1252", "encoding 'windows-1252'"},
    // The name is taken as written; whether iconv knows it is asked when the text is read.
    {"encoding = no-such-encoding", "encoding 'no-such-encoding'"},
    {"split = on\nsplit-lines = 200\nsplit-at = ^#\nencoding = latin1\nmarkdown = off",
     "split on | split-at '^#' | split-lines 200 | encoding 'latin1' | markdown off"},
    {"split-lines = 100\nsplit-lines = 200", "split-lines 200"},  // the last one holds
    // A value is refused at its own line, with what it must be.
    {"text-colors = bogus",
     "m.ini:2: 'bogus' is not a colour pair (FG on BG, colours 0 to 15 or names)"},
    {"status-colors = 16 on 1",
     "m.ini:2: '16 on 1' is not a colour pair (FG on BG, colours 0 to 15 or names)"},
    {"text-colours = yellow",
     "m.ini:2: 'yellow' is not a colour pair (FG on BG, colours 0 to 15 or names)"},
    {"print = maybe", "m.ini:2: print is 'on' or 'off', not 'maybe'"},
    {"split = sometimes", "m.ini:2: split is 'on' or 'off', not 'sometimes'"},
    {"markdown = commonmark", "m.ini:2: markdown is 'on' or 'off', not 'commonmark'"},
    {"split-lines = 0", "m.ini:2: split-lines is a number 1 to 790, not '0'"},
    {"split-lines = 791", "m.ini:2: split-lines is a number 1 to 790, not '791'"},
    {"split-lines = -5", "m.ini:2: split-lines is a number 1 to 790, not '-5'"},
    {"split-lines = 40 lines", "m.ini:2: split-lines is a number 1 to 790, not '40 lines'"},
    {"split-lines = many", "m.ini:2: split-lines is a number 1 to 790, not 'many'"},
    {"split-lines = 99999999999", "m.ini:2: split-lines is a number 1 to 790, not '99999999999'"},
    {"split-at =", "m.ini:2: split-at has no value"},
    {"split-lines =", "m.ini:2: split-lines has no value"},
    {"encoding =", "m.ini:2: encoding has no value"},
    {"markdown =", "m.ini:2: markdown has no value"},
    {"split =", "m.ini:2: split has no value"},
    {"colour = red", "m.ini:2: unknown key 'colour'"},
    {"splitlines = 400", "m.ini:2: unknown key 'splitlines'"},
};

TEST(ParseManifest, SectionKeys) {
  for (const SectionKeyCase& c : kSectionKeys) {
    for (const char* part : {"[a.txt]", "[document]"}) {
      SCOPED_TRACE(std::string(part) + " " + c.lines);
      const std::string text = std::string(part) + "\n" + c.lines + "\n";
      if (std::string(c.holds).rfind("m.ini:", 0) == 0) {
        EXPECT_EQ(Refusal(text), c.holds);
        continue;
      }
      authoring::Manifest m = authoring::ParseManifest(text, "m.ini");
      const bool file_part = part[1] == 'a';
      ASSERT_EQ(m.sections.size(), file_part ? 1u : 0u);
      EXPECT_EQ(SetKeys(file_part ? m.sections[0] : m.defaults), c.holds);
      EXPECT_EQ(SetKeys(file_part ? m.defaults : authoring::ManifestSection{}), "");
    }
  }
}

// The keys that belong to the document as a whole are no keys of a file's part; in [document]
// the title is the document's. A section's title keeps its line, for the messages about it,
// and may be empty here: that is refused when the section is built.
TEST(ParseManifest, DocumentKeysAreNotSectionKeys) {
  for (const char* key :
       {"title-colors = white on blue", "backdrop-colours = 7,1", "backdrop-char = 176"}) {
    SCOPED_TRACE(key);
    const std::string name = std::string(key).substr(0, std::string(key).find(' '));
    EXPECT_EQ(Refusal(std::string("[a.txt]\n") + key + "\n"),
              "m.ini:2: unknown key '" + name + "'");
  }
  authoring::Manifest m =
      authoring::ParseManifest("[document]\ntitle = D\n[a.txt]\n\ntitle = A\n", "m.ini");
  ASSERT_EQ(m.sections.size(), 1u);
  EXPECT_EQ(m.sections[0].title, "A");
  EXPECT_EQ(m.sections[0].title_line, 5);
  EXPECT_EQ(m.sections[0].line, 3);
  EXPECT_FALSE(m.defaults.title);
  EXPECT_EQ(m.document_title, "D");
  m = authoring::ParseManifest("[a.txt]\ntitle =\n", "m.ini");
  ASSERT_EQ(m.sections.size(), 1u);
  EXPECT_EQ(SetKeys(m.sections[0]), "title ''");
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
