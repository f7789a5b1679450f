// tests/authoring/markdown_test.cpp - CommonMark rendered as an 80-column text, and a Markdown
// input built into a document of its headings.
#include "authoring/markdown.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "authoring/cli.hpp"
#include "authoring/container.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

struct MarkdownCase {
  const char* name;
  std::string markdown;
  std::string text;
};

const std::string kLongWords =
    "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
    "sixteen";

const MarkdownCase kCases[] = {
    {"headings underlined by rank", "# Top\n\ntext\n\n## Below\n",
     "Top\n===\n\ntext\n\nBelow\n-----\n"},
    {"a paragraph re-wrapped to 80 columns",
     "one two\nthree four five six seven eight nine ten "
     "eleven twelve thirteen fourteen fifteen sixteen",
     "one two three four five six seven eight nine ten eleven twelve thirteen fourteen\n"
     "fifteen sixteen\n"},
    {"a bullet list with a nested list", "* first\n* second\n  * inner\n",
     "\xE2\x88\x99 first\n\xE2\x88\x99 second\n  \xE2\x88\x99 inner\n"},
    {"a long item wraps under its text", "- " + kLongWords + "\n",
     "\xE2\x88\x99 one two three four five six seven eight nine ten eleven twelve thirteen\n"
     "  fourteen fifteen sixteen\n"},
    {"an ordered list keeps its numbers", "3. c\n4. d\n", "3. c\n4. d\n"},
    {"a code block verbatim", "text\n\n    int  x;\n      y\n\n```\nfenced  *kept*\n```\n",
     "text\n\n    int  x;\n      y\n\n    fenced  *kept*\n"},
    {"emphasis and code spans as plain text", "*a* **b** `c`", "a b c\n"},
    {"links are their text and the targets are listed",
     "See [the site](https://example.org) and <https://x.org>.\n\n# Next\n",
     "See the site [1] and https://x.org.\n\n[1] https://example.org\n\nNext\n====\n"},
    {"a block quote", "> quoted\n> text\n", "> quoted text\n"},
    {"a thematic break", "a\n\n***\n\nb\n",
     "a\n\n" +
         [] {
           std::string rule;
           for (int i = 0; i < 80; ++i)
             rule += "\xE2\x94\x80";
           return rule;
         }() +
         "\n\nb\n"},
};

TEST(RenderMarkdown, Blocks) {
  for (const MarkdownCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(authoring::RenderMarkdown(c.markdown).text, c.text);
  }
}

TEST(RenderMarkdown, HeadingsAreListedWithTheirLines) {
  authoring::RenderedMarkdown r = authoring::RenderMarkdown("intro\n\n# A\n\ntext\n\n## B\n");
  ASSERT_EQ(r.headings.size(), 2u);
  EXPECT_EQ(r.headings[0].line, 3);
  EXPECT_EQ(r.headings[0].level, 1);
  EXPECT_EQ(r.headings[0].title, "A");
  EXPECT_EQ(r.headings[1].line, 8);
  EXPECT_EQ(r.headings[1].level, 2);
}

TEST(MarkdownBuild, AnMdFileBecomesSectionsAtItsHeadings) {
  authoring_test::TempDir dir;
  authoring_test::WriteStub(dir / "stub");
  authoring_test::WriteFile(dir / "guide.md",
                            "# Guide\n\nWelcome.\n\n## Install\n\nRun *make*.\n\n## Use\n\n"
                            "Read [it](https://example.org).\n");
  authoring_test::WriteFile(dir / "plain.txt", "# not a heading\n\n## neither\n");
  std::ostringstream out, err;
  // A text this short stays one section unless the author asks for its headings.
  authoring_test::WriteFile(dir / "m.ini", "[guide.md]\nsplit-headings = on\n[plain.txt]\n");
  ASSERT_EQ(authoring::RunSelfdoc(
                {"build", "--stub", dir / "stub", "-o", dir / "doc", "--manifest", dir / "m.ini"},
                out, err, "/nonexistent/selfdoc"),
            0)
      << err.str();
  authoring::ParsedDocument d =
      authoring::ParseDocument(authoring_test::ReadBytes(dir / "doc"), uint32_t{1000});
  std::vector<std::string> titles;
  for (const auto& s : d.sections)
    titles.push_back(s.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Guide", "Install", "Use", "Plain"}));
  EXPECT_EQ(d.sections[1].decoded.lines,
            (std::vector<std::string>{"Install", "-------", "", "Run make.", ""}));
  EXPECT_EQ(d.sections[2].decoded.lines, (std::vector<std::string>{"Use", "---", "", "Read it [1].",
                                                                   "", "[1] https://example.org"}));
  EXPECT_EQ(d.sections[3].decoded.lines[0], "# not a heading");

  // --markdown renders a .txt; --no-markdown takes an .md as it is.
  ASSERT_EQ(authoring::RunSelfdoc({"build", "--stub", dir / "stub", "-o", dir / "one", "--markdown",
                                   "--split-headings", dir / "plain.txt"},
                                  out, err, "/nonexistent/selfdoc"),
            0);
  d = authoring::ParseDocument(authoring_test::ReadBytes(dir / "one"), uint32_t{1000});
  EXPECT_EQ(d.sections.size(), 2u);
  ASSERT_EQ(authoring::RunSelfdoc({"build", "--stub", dir / "stub", "-o", dir / "one",
                                   "--no-markdown", dir / "guide.md"},
                                  out, err, "/nonexistent/selfdoc"),
            0);
  d = authoring::ParseDocument(authoring_test::ReadBytes(dir / "one"), uint32_t{1000});
  ASSERT_EQ(d.sections.size(), 1u);
  EXPECT_EQ(d.sections[0].decoded.lines[0], "# Guide");
}

TEST(MarkdownBuild, AMarkdownTextIsDecodedByTheSameRules) {
  authoring_test::TempDir dir;
  authoring_test::WriteStub(dir / "stub");
  authoring_test::WriteFile(dir / "latin1.md", "caf\xE9 *\xE9t\xE9*\n");
  for (const char* encoding : {"", "latin1"}) {
    SCOPED_TRACE(encoding);
    std::vector<std::string> args = {"build", "--stub", dir / "stub", "-o", dir / "doc"};
    if (encoding[0] != 0) args.insert(args.end(), {"--encoding", encoding});
    args.push_back(dir / "latin1.md");
    std::ostringstream out, err;
    ASSERT_EQ(authoring::RunSelfdoc(args, out, err, "/nonexistent/selfdoc"), 0) << err.str();
    EXPECT_EQ(err.str().find("not valid UTF-8") != std::string::npos, encoding[0] == 0)
        << err.str();
    authoring::ParsedDocument d =
        authoring::ParseDocument(authoring_test::ReadBytes(dir / "doc"), uint32_t{1000});
    ASSERT_EQ(d.sections.size(), 1u);
    EXPECT_EQ(d.sections[0].decoded.lines, std::vector<std::string>{"caf\x82 \x82t\x82"});
  }
}

}  // namespace
