// tests/authoring/markdown_test.cpp - CommonMark rendered as an 80-column text, and a Markdown
// input built into a document of its headings.
#include "authoring/markdown.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "authoring/cli.hpp"
#include "authoring/container.hpp"
#include "authoring/error.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

// One row of a table-driven test: the Markdown goes in and the rendered text must come back byte
// for byte, final newline included. Both tables below use it.
struct MarkdownCase {
  const char* name;
  // These are std::string rather than const char* because many rows are put together at run time
  // with + and Repeat.
  std::string markdown;
  std::string text;
};

// The words up to "fourteen" fill exactly 80 columns, so the same words as a plain paragraph break
// there. Behind a bullet's two-column margin the line ends after "thirteen" (73 columns), and in a
// 70-column table cell after "twelve" (62). Changing a word moves the breaks expected in the
// tables. It must stay above them, since objects at namespace scope in one file are initialized in
// the order they are defined.
const std::string kLongWords =
    "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
    "sixteen";

// Core CommonMark, without extensions. Two expectations are easy to miss: link targets are listed
// before the next heading rather than at the end of the text, and an autolink gets no number
// because its text already is the address.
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
           // The line character takes three bytes in UTF-8, so the rule is 80 columns but 240
           // bytes. The std::string(count, char) constructor repeats a single byte and cannot
           // build it.
           std::string rule;
           for (int i = 0; i < 80; ++i)
             rule += "\xE2\x94\x80";
           return rule;
         }() +
         "\n\nb\n"},
};

// Box lines in UTF-8.
#define TL "\xE2\x94\x8C"
// These are macros so that neighbouring literals join into one at compile time, which lets a row
// be spelled H H H without any +. Each hex escape ends with its own literal, so a letter or digit
// in the next literal cannot be drawn into it.
#define TM "\xE2\x94\xAC"
#define TR "\xE2\x94\x90"
// HL to HR make the double line under a table's header row.
#define HL "\xE2\x95\x9E"
#define HF "\xE2\x95\x90"
#define HM "\xE2\x95\xAA"
#define HR "\xE2\x95\xA1"
// ML to MR make the single line between two body rows, seen below in the table whose first body
// row wraps.
#define ML "\xE2\x94\x9C"
#define MM "\xE2\x94\xBC"
#define MR "\xE2\x94\xA4"
#define BL "\xE2\x94\x94"
#define BM "\xE2\x94\xB4"
#define BR "\xE2\x94\x98"
#define H "\xE2\x94\x80"
#define V "\xE2\x94\x82"
// The mark that ends a code line that was cut. It is two bytes but one column, so 79 kept
// characters and the mark fill the 80 columns.
#define CUT "\xC2\xBB"

// Repeats a whole string, which multi-byte box characters need. A count of 0 gives an empty
// string.
std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i)
    out += s;
  return out;
}

// A cell is its column's width plus a blank on each side, and n columns need n + 1 upright lines,
// so the frame costs 3n + 1 columns. In the first row "ccc" is 3 wide and gets 5 H, "bb" is 2 wide
// and gets 4. Where literals and + are mixed, neighbouring literals join first, so each + has a
// std::string on one side. Code blocks give up their margin before any text: 78 characters keep 2
// of the 4 blanks, and 90 lose them all and are still cut.
const MarkdownCase kExtensionCases[] = {
    {"a table that fits is a box, its columns aligned as marked",
     "| a | bb |\n|:-|-:|\n| ccc | d |\n",
     TL H H H H H TM H H H H TR "\n" V " a   " V " bb " V "\n" HL HF HF HF HF HF HM HF HF HF HF HR
                                "\n" V " ccc " V "  d " V "\n" BL H H H H H BM H H H H BR "\n"},
    {"a centred column", "| x |\n|:-:|\n| abc |\n",
     TL H H H H H TR "\n" V "  x  " V "\n" HL HF HF HF HF HF HR "\n" V " abc " V
                     "\n" BL H H H H H BR "\n"},
    // 2 columns: 7 columns of frame leave 73; "Key" takes its 3, the text the other 70.
    {"a long cell wraps within its column, rows apart",
     "| Key | Meaning |\n|---|---|\n| A | " + kLongWords + " |\n| B | short |\n",
     TL + Repeat(H, 5) + TM + Repeat(H, 72) + TR + "\n" V " Key " V " Meaning" +
         std::string(64, ' ') + V "\n" HL + Repeat(HF, 5) + HM + Repeat(HF, 72) + HR +
         "\n" V " A   " V " one two three four five six seven eight nine ten eleven twelve" +
         std::string(9, ' ') + V "\n" V "     " V " thirteen fourteen fifteen sixteen" +
         std::string(38, ' ') + V "\n" ML + Repeat(H, 5) + MM + Repeat(H, 72) + MR +
         "\n" V " B   " V " short" + std::string(66, ' ') + V "\n" BL + Repeat(H, 5) + BM +
         Repeat(H, 72) + BR + "\n"},
    // 10 columns of frame leave 70: the x's take their 49, and the 14 over the longest words
    // (3, 4) are shared: 7 each, but the first wants only 6, so the second gets 8.
    {"a column whose longest word is long keeps it whole",
     "| a | b | c |\n|---|---|---|\n| row 12345 | some text here | " + std::string(49, 'x') +
         " |\n",
     TL + Repeat(H, 11) + TM + Repeat(H, 14) + TM + Repeat(H, 51) + TR + "\n" V " a" +
         std::string(9, ' ') + V " b" + std::string(12, ' ') + V " c" + std::string(49, ' ') +
         V "\n" HL + Repeat(HF, 11) + HM + Repeat(HF, 14) + HM + Repeat(HF, 51) + HR +
         "\n" V " row 12345 " V " some text    " V " " + std::string(49, 'x') +
         " " V "\n" V "           " V " here         " V + std::string(51, ' ') + V "\n" BL +
         Repeat(H, 11) + BM + Repeat(H, 14) + BM + Repeat(H, 51) + BR + "\n"},
    // The longest words need 4 + 70 of the 73 columns: too many for a box.
    {"a table too wide for a box is a block a row",
     "| Key | Where |\n|---|---|\n| Up / Down | " + std::string(70, 'x') +
         " |\n| Home |  |\n| End | the last page |\n",
     "Key: Up / Down\nWhere: " + std::string(70, 'x') +
         "\n\nKey: Home\n\nKey: End\nWhere: the last page\n"},
    {"a table in a list item keeps the item's margin", "- item\n\n  | a |\n  |---|\n  | b |\n",
     "\xE2\x88\x99 item\n\n  " TL H H H TR "\n  " V " a " V "\n  " HL HF HF HF HR "\n  " V " b " V
     "\n  " BL H H H BR "\n"},
    {"a tab in a cell is a blank", "| a\tb |\n|---|\n| c |\n",
     TL H H H H H TR "\n" V " a b " V "\n" HL HF HF HF HF HF HR "\n" V " c   " V
                     "\n" BL H H H H H BR "\n"},
    {"task list items show their boxes", "- [x] done\n- [ ] to do\n1. [x] first\n",
     "[x] done\n[ ] to do\n\n1. [x] first\n"},
    {"struck text stays between tildes", "~~old~~ new", "~~old~~ new\n"},
    {"a link to a place in the page is its text", "[Install](#install)\n", "Install\n"},
    {"an autolink is a link to itself",
     "Visit www.example.org, https://x.org/a or me@example.org.\n",
     "Visit www.example.org, https://x.org/a or me@example.org.\n"},
    {"a code line too wide is cut at column 79 and the block is indented less",
     "```\n" + std::string(90, 'a') + "\n\tb\n```\n", std::string(79, 'a') + CUT "\n        b\n"},
    {"an indented code line that fits is shown whole", "text\n\n    " + std::string(78, 'x') + "\n",
     "text\n\n  " + std::string(78, 'x') + "\n"},
    {"a code line in a list item is cut within the item's margin",
     "- item\n\n  ```\n  " + std::string(85, 'y') + "\n  ```\n",
     "\xE2\x88\x99 item\n\n  " + std::string(77, 'y') + CUT "\n"},
    {"a character code page 437 lacks counts as its replacement",
     // Each … becomes "...": 26 of them fill 78 columns, and a 27th would pass 79.
     "```\n" + Repeat("\xE2\x80\xA6", 30) + "\n```\n", Repeat("\xE2\x80\xA6", 26) + CUT "\n"},
};

TEST(RenderMarkdown, GitHubExtensionsAndVerbatimCode) {
  for (const MarkdownCase& c : kExtensionCases) {
    // EXPECT_EQ does not stop the loop, so the trace is what tells which row a mismatch belongs
    // to.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(authoring::RenderMarkdown(c.markdown).text, c.text);
  }
}

TEST(RenderMarkdown, CutCodeLinesAreCountedWithTheirInputLines) {
  // At 100 characters the line is too wide even with no margin at all, so it must be cut.
  const std::string wide(100, 'w');
  authoring::RenderedMarkdown r = authoring::RenderMarkdown("# Code\n\n```sh\nshort\n" + wide +
                                                            "\n```\n\n    " + wide + "\n    ok\n");
  EXPECT_EQ(r.cut_lines, 2u);
  // Lines of the Markdown input, fences and blank lines included: the fenced wide line is the
  // fifth and the indented one the eighth.
  EXPECT_EQ(r.cut_at, (std::vector<int>{5, 8}));
  std::string many;
  for (int i = 0; i < 12; ++i)
    many += "    " + wide + "\n";
  r = authoring::RenderMarkdown(many);
  EXPECT_EQ(r.cut_lines, 12u);
  // The count covers all twelve lines, but the list of places stops after the first ten.
  EXPECT_EQ(r.cut_at, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// The tree is walked without recursion: input nested this deep once overflowed the stack.
TEST(RenderMarkdown, DeepNestingIsRefusedOrRenderedNeverCrashes) {
  try {
    authoring::RenderMarkdown("text\n\n" + std::string(50000, '>') + " deep\n", "deep.md");
    ADD_FAILURE() << "50000 nested quotes were taken";
  } catch (const authoring::Error& e) {
    EXPECT_STREQ(e.what(), "deep.md:3: nested deeper than 32 levels (block quotes and list items)");
  }
  std::string items;
  // Each item is indented two blanks more than the last, which is where the text of the item above
  // begins, so every line nests one level deeper: 40 levels against a limit of 32.
  for (int i = 0; i < 40; ++i)
    items += std::string(2 * i, ' ') + "- x\n";
  EXPECT_THROW(authoring::RenderMarkdown(items), authoring::Error);
  // Just within the limit, so the refusal must not set in too early.
  EXPECT_NO_THROW(authoring::RenderMarkdown(std::string(31, '>') + " 31 deep\n"));
  // Emphasis nests too, but it is neither a block quote nor a list item. The limit does not apply,
  // and the text must come out with its stars gone.
  EXPECT_EQ(authoring::RenderMarkdown(std::string(50000, '*') + "a" + std::string(50000, '*')).text,
            "a\n");
  // Images nested in each other's descriptions. Numbering starts at the innermost, and targets
  // that are the same still get numbers of their own. Only the first ten characters are compared,
  // enough for two numbers.
  EXPECT_EQ(authoring::RenderMarkdown(Repeat("![", 30000) + "x" + Repeat("](u)", 30000))
                .text.substr(0, 10),
            "x [1] [2] ");
}

// A table of 2000 columns and 2000 rows of one cell each took the parser a gigabyte.
TEST(RenderMarkdown, TablesTooLargeForTheParserAreReadAsText) {
  // 2000 bars enclose 1999 cells, and the line below marks as many columns. A table row with too
  // few cells is filled up with empty ones, so each two-byte "a" line stands for 1999 cells and
  // about 10 kB of input asks for some four million.
  std::string wide = std::string(2000, '|') + "\n";
  for (int i = 0; i < 1999; ++i)
    wide += "|-";
  wide += "|\n" + Repeat("a\n", 2000);
  authoring::RenderedMarkdown r = authoring::RenderMarkdown(wide);
  // Columns times lines, where the 2002 lines are the header, the marker line and 2000 rows.
  EXPECT_EQ(r.table_cells, 1999u * 2002u);
  EXPECT_EQ(r.text.find("\xE2\x94\x8C"), std::string::npos);  // no box
  // In a quote, and ended by a blank line: the rows after it are no table's.
  std::string quoted = "> | a | b |\n> |---|---|\n> | 1 | 2 |\n\n" + Repeat("x\n", 200000);
  r = authoring::RenderMarkdown(quoted);
  // Zero although a table was drawn: the figure is set for a table turned down for its size, not
  // for every table. Had the 200000 lines after the blank one been counted in, this small table
  // would have been turned down as well.
  EXPECT_EQ(r.table_cells, 0u);
  // The corner right after the quote mark shows that the box was drawn inside the quote. Only the
  // start of the very long text is printed on failure.
  EXPECT_NE(r.text.find("> " TL), std::string::npos) << r.text.substr(0, 200);
}

TEST(RenderMarkdown, Blocks) {
  for (const MarkdownCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(authoring::RenderMarkdown(c.markdown).text, c.text);
  }
}

TEST(RenderMarkdown, HeadingsAreListedWithTheirLines) {
  authoring::RenderedMarkdown r = authoring::RenderMarkdown("intro\n\n# A\n\ntext\n\n## B\n");
  // An ASSERT, because the lines below index into the list.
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
  // These lines would be headings in Markdown. In a .txt they must stay plain text with their
  // number signs.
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
  // The last title matches the file's name, not its first line, and the text stays one section.
  EXPECT_EQ(titles, (std::vector<std::string>{"Guide", "Install", "Use", "Plain"}));
  // The blank line before the next heading belongs to the section it follows.
  EXPECT_EQ(d.sections[1].decoded.lines,
            (std::vector<std::string>{"Install", "-------", "", "Run make.", ""}));
  // The link's target is listed at the end of the section that holds the link, so the section can
  // be read by itself.
  EXPECT_EQ(d.sections[2].decoded.lines, (std::vector<std::string>{"Use", "---", "", "Read it [1].",
                                                                   "", "[1] https://example.org"}));
  EXPECT_EQ(d.sections[3].decoded.lines[0], "# not a heading");

  // --markdown renders a .txt; --no-markdown takes an .md as it is.
  ASSERT_EQ(authoring::RunSelfdoc({"build", "--stub", dir / "stub", "-o", dir / "one", "--markdown",
                                   "--split-headings", dir / "plain.txt"},
                                  out, err, "/nonexistent/selfdoc"),
            0);
  d = authoring::ParseDocument(authoring_test::ReadBytes(dir / "one"), uint32_t{1000});
  // The same .txt that was one section above now splits at its two headings.
  EXPECT_EQ(d.sections.size(), 2u);
  // This build writes over the previous document, which therefore has to be parsed before it.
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
  // E9 is é in Latin-1. Here no continuation byte follows it, so the text is not valid UTF-8.
  authoring_test::WriteFile(dir / "latin1.md", "caf\xE9 *\xE9t\xE9*\n");
  for (const char* encoding : {"", "latin1"}) {
    SCOPED_TRACE(encoding);
    std::vector<std::string> args = {"build", "--stub", dir / "stub", "-o", dir / "doc"};
    if (encoding[0] != 0) args.insert(args.end(), {"--encoding", encoding});
    args.push_back(dir / "latin1.md");
    std::ostringstream out, err;
    ASSERT_EQ(authoring::RunSelfdoc(args, out, err, "/nonexistent/selfdoc"), 0) << err.str();
    // Compares two truths: the notice must appear when no encoding was named and must be absent
    // when one was. The build succeeds either way.
    EXPECT_EQ(err.str().find("not valid UTF-8") != std::string::npos, encoding[0] == 0)
        << err.str();
    authoring::ParsedDocument d =
        authoring::ParseDocument(authoring_test::ReadBytes(dir / "doc"), uint32_t{1000});
    ASSERT_EQ(d.sections.size(), 1u);
    // Both runs must give the same line, with the emphasis stars gone and é held as 82, its byte
    // in code page 437.
    EXPECT_EQ(d.sections[0].decoded.lines, std::vector<std::string>{"caf\x82 \x82t\x82"});
  }
}

}  // namespace
