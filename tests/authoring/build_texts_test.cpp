// tests/authoring/build_texts_test.cpp - building from real-world texts: the report of replaced
// characters and --strict, long texts split into sections, titles from file names.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "authoring/cli.hpp"
#include "authoring/container.hpp"
#include "authoring/cp437_text.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

using authoring_test::ReadBytes;
using authoring_test::TempDir;
using authoring_test::WriteFile;
using authoring_test::WriteStub;

// Runs the build command on small texts written to a temporary directory, then parses the finished
// document to see how the text was divided. The fixture's Write makes an input and returns its
// path, and Build runs the command and fills this struct, whose fields the tests compare with
// exact titles, line counts and messages. After a failed build only code and err are set. Most
// expected counts follow from one rule: a section holds at most 790 lines, and a heading, blank
// line and text line each count as one.
struct Built {
  int code = 0;
  std::string err;
  std::string title;                // the document title, UTF-8
  std::vector<std::string> titles;  // the sections' titles, UTF-8
  std::vector<int> lines;           // the sections' line counts
  std::vector<std::string> first;   // each section's first line
};

class BuildTextsTest : public ::testing::Test {
 protected:
  // The test framework makes a new fixture for each test, so each starts with its own directory
  // and needs its own stub before the first Build.
  void SetUp() override { WriteStub(dir_ / "stub"); }

  Built Build(std::vector<std::string> args) {
    // The fixed arguments go in front, so a test passes just its own options and inputs. Every
    // Build of a test writes to the same output path.
    args.insert(args.begin(), {"build", "--stub", dir_ / "stub", "-o", dir_ / "doc"});
    std::ostringstream out, err;
    Built b;
    b.code = authoring::RunSelfdoc(args, out, err, "/nonexistent/selfdoc");
    b.err = err.str();
    // A refused build may leave no document, or the one of an earlier Build in the same test, so
    // nothing is read back.
    if (b.code != 0) return b;
    std::vector<uint8_t> file = ReadBytes(dir_ / "doc");
    authoring::ParsedDocument d = authoring::ParseDocument(file, uint32_t{1000});
    EXPECT_TRUE(d.readable && d.problems.empty());
    b.title = authoring::Cp437ToUtf8(d.title);
    for (const authoring::ParsedSection& s : d.sections) {
      b.titles.push_back(authoring::Cp437ToUtf8(s.title));
      b.lines.push_back(static_cast<int>(s.decoded.lines.size()));
      // Kept as code page 437 bytes, unlike the titles, which are turned into UTF-8: an expected
      // first line therefore holds 84 hex where a title would hold the two bytes of an a with
      // diaeresis.
      b.first.push_back(s.decoded.lines.empty() ? "" : s.decoded.lines[0]);
    }
    return b;
  }
  std::string Write(const std::string& name, const std::string& text) {
    WriteFile(dir_ / name, text);
    return dir_ / name;
  }

  TempDir dir_;
};

std::string Lines(int n, const std::string& text = "text") {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += text + "\n";
  return out;
}

TEST_F(BuildTextsTest, ReplacedCharactersAreSummedUpInOneLine) {
  std::string f = Write("quotes.txt", "it\xE2\x80\x99s\n\xE2\x80\x94\n\xE2\x80\xA6\nok \xC2\xA9\n");
  Built b = Build({f});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_NE(b.err.find(": 4 characters replaced by the closest code page 437 form: 1:3 U+2019 "
                       "RIGHT SINGLE QUOTATION MARK (\xE2\x80\x99) as \"'\", 2:1 U+2014 EM DASH "
                       "(\xE2\x80\x94) as \"-\", 3:1 U+2026 HORIZONTAL ELLIPSIS (\xE2\x80\xA6) as "
                       "\"...\", and 1 more (--strict refuses and lists the first 50)\n"),
            std::string::npos)
      << b.err;
  EXPECT_EQ(b.first, std::vector<std::string>{"it's"});
}

TEST_F(BuildTextsTest, AStrayLatin1ByteIsReadAsWindows1252WithANote) {
  // E4 hex would begin a three-byte UTF-8 sequence, but an m follows, so the byte is not valid
  // UTF-8. Ten characters stand before it, which gives column 11.
  std::string f = Write("news.txt", "by Klaus K\xE4mpf\n");
  Built b = Build({f});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(b.first, std::vector<std::string>{"by Klaus K\x84mpf"});
  EXPECT_EQ(b.err, "selfdoc: " + f +
                       ":1:11: note: 1 byte not valid UTF-8, read as windows-1252; "
                       "give the text's encoding with --encoding NAME (such as latin1 or cp850), "
                       "or --cp437 if its bytes are code page 437 already\n");
  // Naming the encoding gives the same text and silences the note, since the byte means the same
  // letter in latin1 and windows-1252.
  b = Build({"--encoding", "latin1", f});
  EXPECT_EQ(b.err, "");
  EXPECT_EQ(b.first, std::vector<std::string>{"by Klaus K\x84mpf"});
}

TEST_F(BuildTextsTest, StrictListsEveryPlaceInOneRun) {
  std::string f = Write("bad.txt", "a\xE2\x80\x9C\nb\xE2\x80\x9D\n\xE4\xB8\xAD\n");
  Built b = Build({"--strict", f});
  EXPECT_EQ(b.code, authoring::kExitError);
  EXPECT_EQ(b.err, "selfdoc: " + f +
                       ": 3 characters have no place in code page 437 (--strict refuses to "
                       "replace them):\n  " +
                       f + ":1:2: U+201C LEFT DOUBLE QUOTATION MARK (\xE2\x80\x9C)\n  " + f +
                       ":2:2: U+201D RIGHT DOUBLE QUOTATION MARK (\xE2\x80\x9D)\n  " + f +
                       ":3:1: U+4E2D CJK UNIFIED IDEOGRAPH-4E2D (\xE4\xB8\xAD)\n");
  std::string many;
  // Sixty dashes, one to a line, so the line number is also the number of the replacement: 50 is
  // the last listed, 51 must be absent, and 10 are left over.
  for (int i = 0; i < 60; ++i)
    many += "\xE2\x80\x94\n";
  b = Build({"--strict", Write("many.txt", many)});
  EXPECT_NE(b.err.find(":50:1: U+2014 EM DASH"), std::string::npos);
  EXPECT_EQ(b.err.find(":51:1:"), std::string::npos);
  EXPECT_NE(b.err.find("\n  and 10 more\n"), std::string::npos) << b.err;
}

TEST_F(BuildTextsTest, ALongTextWithoutHeadingsSplitsAtABlankLine) {
  // 700 lines, a blank line, 300 lines: the cut comes after the blank line, not at 790.
  std::string f = Write("notes", Lines(700) + "\n" + Lines(300, "more"));
  Built b = Build({f});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(b.titles, (std::vector<std::string>{"Notes", "Notes (2)"}));
  // The blank line stays at the end of the first section: 700 + 1 = 701.
  EXPECT_EQ(b.lines, (std::vector<int>{701, 300}));
  EXPECT_EQ(b.title, "Notes");
  EXPECT_NE(b.err.find(": note: 1001 lines make 2 sections"), std::string::npos) << b.err;
  // No blank line near the end: cut at 790.
  b = Build({Write("plain.txt", Lines(1000))});
  // With no blank line to cut at, the first section is filled to the limit: 1000 - 790 = 210.
  EXPECT_EQ(b.lines, (std::vector<int>{790, 210}));
  b = Build({"--no-split", f});
  EXPECT_EQ(b.code, authoring::kExitError);
}

// A text too long for one section is cut at its headings, the entries between them packed
// into sections of up to 790 lines; --split-headings gives each heading a section of its own.
TEST_F(BuildTextsTest, ALongTextSplitsAtItsOwnHeadings) {
  // The entries have 403 lines (2 + 400 + 1), 303, 203 and 12, together 921. "## Options" is no
  // cutting place of its own but part of Use, which so has 303 + 203 = 506 lines. Install and Use
  // would make 909, too many for one section, so the cut falls between them; Bugs still fits
  // behind Use, 506 + 12 = 518.
  std::string md = "# Install\n\n" + Lines(400) + "\n# Use\n\n" + Lines(300) + "\n## Options\n\n" +
                   Lines(200) + "\n# Bugs\n\n" + Lines(10);
  std::string f = Write("guide.txt", md);  // plain text with Markdown headings
  Built b = Build({f});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(b.titles, (std::vector<std::string>{"Install", "Use"}));
  EXPECT_EQ(b.lines, (std::vector<int>{403, 518}));
  // The title loses the # mark but the line keeps it, as the text is not rendered as Markdown.
  EXPECT_EQ(b.first[1], "# Use");
  EXPECT_NE(b.err.find(": note: 921 lines make 2 sections of up to 790 lines, cut at its headings "
                       "(neighbouring entries share one); too long for one section (--no-split "
                       "refuses it)\n"),
            std::string::npos)
      << b.err;
  b = Build({"--split-headings", f});
  EXPECT_EQ(b.titles, (std::vector<std::string>{"Install", "Use", "Bugs"}));

  // The entries have 503 and 502 lines, too many for one section together. The row of = signs is
  // what makes the line above it a heading.
  std::string underlined = "Intro\n=====\n" + Lines(500) + "\nUsage\n=====\n" + Lines(500);
  b = Build({Write("u.txt", underlined)});
  EXPECT_EQ(b.titles, (std::vector<std::string>{"Intro", "Usage"}));

  // The page header and the blank line before NAME get no section of their own but go with the
  // first heading. That part has 5 lines and DESCRIPTION 502, so both share a section; SEE ALSO,
  // with 401 more, does not fit.
  std::string man =
      "TOOL(1)      General Commands Manual      TOOL(1)\n\nNAME\n       tool - a "
      "tool\n\nDESCRIPTION\n" +
      Lines(500, "       text") + "\nSEE ALSO\n" + Lines(400, "       more");
  f = Write("tool.1", man);
  b = Build({f});
  EXPECT_EQ(b.titles, (std::vector<std::string>{"NAME", "SEE ALSO"}));
  EXPECT_EQ(b.first[0], "TOOL(1)      General Commands Manual      TOOL(1)");
  // The manual section number is not dropped from the name as .txt is.
  EXPECT_EQ(b.title, "Tool.1");
  b = Build({"--split-headings", f});
  EXPECT_EQ(b.titles, (std::vector<std::string>{"NAME", "DESCRIPTION", "SEE ALSO"}));

  // Nine entries of 155 lines: five share the first section (775 lines), four the second.
  std::string changelog;
  // An entry counts 1 heading, 1 blank, 150 changes, 1 blank, 1 signature and 1 blank, 155 lines.
  // A sixth would bring the first section to 930, so the second begins at version 1.4.
  for (int v = 9; v >= 1; --v)
    changelog += "tool (1." + std::to_string(v) + "-1) unstable; urgency=medium\n\n" +
                 Lines(150, "  * change") +
                 "\n -- A Maintainer <a@example.org>  Mon, 01 Jan 2024\n\n";
  f = Write("changelog.Debian", changelog);
  b = Build({f});
  EXPECT_EQ(b.titles, (std::vector<std::string>{"tool (1.9-1)", "tool (1.4-1)"}));
  EXPECT_EQ(b.lines, (std::vector<int>{775, 620}));
  b = Build({"--split-headings", f});
  ASSERT_EQ(b.titles.size(), 9u);
  EXPECT_EQ(b.titles[0], "tool (1.9-1)");
  EXPECT_EQ(b.titles[8], "tool (1.1-1)");

  std::string news;
  // Each release has 303 lines. Two make 606 and a third would make 909, so the second section
  // begins with 3.1 and also takes in the 13 lines of version 2.9. The lines beginning with two
  // stars must not count as headings.
  for (int v = 3; v >= 1; --v)
    news += "* Noteworthy changes in release 3." + std::to_string(v) +
            " (2022-09-02) [stable]\n\n" + Lines(300, "** change") + "\n";
  news += "version 2.9 - A Maintainer, 2020-01-01\n\n" + Lines(10, "change") + "\n";
  f = Write("NEWS", news);
  b = Build({f});
  EXPECT_EQ(b.titles, (std::vector<std::string>{"Release 3.3 (2022-09-02) [stable]",
                                                "Release 3.1 (2022-09-02) [stable]"}));
  b = Build({"--split-headings", f});
  EXPECT_EQ(b.titles, (std::vector<std::string>{
                          "Release 3.3 (2022-09-02) [stable]", "Release 3.2 (2022-09-02) [stable]",
                          "Release 3.1 (2022-09-02) [stable]", "version 2.9"}));

  std::string gnu;
  // The title is the date and the name: runs of blanks shrink to one and the mail address is left
  // out.
  for (int d = 3; d >= 1; --d)
    gnu += "2021-02-1" + std::to_string(d) + "  Some  Body  <some@example.org>\n\n" +
           Lines(300, "\t* file.c: change.") + "\n";
  b = Build({"--split-headings", Write("ChangeLog", gnu)});
  EXPECT_EQ(b.titles, (std::vector<std::string>{"2021-02-13 Some Body", "2021-02-12 Some Body",
                                                "2021-02-11 Some Body"}));
}

// What fits one section stays one section: no heading, Markdown's or the text's own, cuts it
// unless the author asks; the note then says how to keep it whole.
TEST_F(BuildTextsTest, ATextThatFitsStaysOneSection) {
  const std::string readme =
      "Tool\n====\n\nIntro.\n\nInstall\n-------\n\nmake\n\nUse\n---\n\nrun\n";
  // The headings are underlined, so they are found in plain text and in Markdown alike; both names
  // must give the same sections.
  for (const char* name : {"README", "README.md"}) {
    SCOPED_TRACE(name);
    std::string f = Write(name, readme);
    Built b = Build({f});
    ASSERT_EQ(b.code, 0) << b.err;
    EXPECT_EQ(b.titles.size(), 1u);
    // A text that stays whole is nothing to report, so even a note would fail here.
    EXPECT_EQ(b.err, "");
    b = Build({"--split-headings", f});
    EXPECT_EQ(b.titles, (std::vector<std::string>{"Tool", "Install", "Use"}));
    EXPECT_NE(b.err.find("; without --split-headings it stays one section\n"), std::string::npos)
        << b.err;
  }
  std::string f = Write("book.txt", "Chapter one\n" + Lines(5) + "Chapter two\n" + Lines(5));
  // The manifest asks for heading splits for this very file, so the single section below shows
  // that no headings were found, not that splitting was off.
  Write("m.ini", "[document]\nsplit-headings = off\n[book.txt]\nsplit-headings = on\n");
  Built b = Build({"--manifest", dir_ / "m.ini"});
  EXPECT_EQ(b.titles.size(), 1u);  // lines that only begin with a capital are no headings
  b = Build({"--split-at", "^Chapter", f});
  EXPECT_NE(b.err.find(": note: 12 lines make 2 sections, one from each of the 2 lines --split-at "
                       "matches; without --split-at it stays one section\n"),
            std::string::npos)
      << b.err;
  // A chapter too long for a section is cut again, which the note says.
  f = Write("long.txt", "Chapter one\n" + Lines(5) + "Chapter two\n" + Lines(800));
  // Chapter one has 6 lines and chapter two 801, which is over 790. Only the second is cut again,
  // and its rest takes the chapter's title with a number.
  b = Build({"--split-at", "^Chapter", f});
  EXPECT_EQ(b.titles, (std::vector<std::string>{"Chapter one", "Chapter two", "Chapter two (2)"}));
  EXPECT_NE(b.err.find(": note: 807 lines make 3 sections, one from each of the 2 lines --split-at "
                       "matches, and a part too long for one cut again at blank lines; too long "
                       "for one section (--no-split refuses it)\n"),
            std::string::npos)
      << b.err;
}

// Entries of one author and day next to each other stay in one section where they fit
// together: packing alone would put the first with Ann's and begin the next section with the
// second.
TEST_F(BuildTextsTest, EntriesUnderOneTitleStayTogether) {
  // Ann's entry has 501 lines, Bob's 201 and 200. Filling up to 790 would join 501 and 201 and
  // leave 200 alone; keeping equal titles together gives 501 and 201 + 200 = 401.
  std::string gnu = "2021-02-13  Ann  <a@example.org>\n\n" + Lines(498, "\t* a.c: change.") +
                    "\n2021-02-12  Bob  <b@example.org>\n\n" + Lines(198, "\t* b.c: change.") +
                    "\n2021-02-12  Bob  <b@example.org>\n\n" + Lines(198, "\t* b.c: change.");
  Built b = Build({Write("ChangeLog", gnu)});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(b.titles, (std::vector<std::string>{"2021-02-13 Ann", "2021-02-12 Bob"}));
  EXPECT_EQ(b.lines, (std::vector<int>{501, 401}));
}

TEST_F(BuildTextsTest, SplitAtAndSplitLines) {
  std::string f = Write("book.txt", "Chapter one\n" + Lines(5) + "Chapter two\n" + Lines(5));
  Built b = Build({"--split-at", "^Chapter", f});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(b.titles, (std::vector<std::string>{"Chapter one", "Chapter two"}));
  // The limit of 4 replaces 790 here: 10 lines make 4, 4 and 2.
  b = Build({"--split-lines", "4", Write("short.txt", Lines(10))});
  EXPECT_EQ(b.lines, (std::vector<int>{4, 4, 2}));
  EXPECT_EQ(b.titles, (std::vector<std::string>{"Short", "Short (2)", "Short (3)"}));
  // A pattern RE2 refuses is one line naming what is wrong.
  b = Build({"--split-at", "(", f});
  EXPECT_EQ(b.code, authoring::kExitError);
  // A pattern from the command line is reported against the input it was meant for, one from a
  // manifest against the manifest's own line.
  EXPECT_EQ(b.err,
            "selfdoc: " + f + ": --split-at: '(' is not a regular expression: missing ): (\n");
  // The manifest names the same, and its pattern is refused at its own line.
  Write("m.ini", "[book.txt]\nsplit-at = ^Chapter\n");
  b = Build({"--manifest", dir_ / "m.ini"});
  EXPECT_EQ(b.titles, (std::vector<std::string>{"Chapter one", "Chapter two"}));
  // The repetition asks for at least 2 and at most 1, which no text can satisfy.
  Write("bad.ini", "[book.txt]\nsplit-at = a{2,1}\n");
  b = Build({"--manifest", dir_ / "bad.ini"});
  EXPECT_EQ(b.code, authoring::kExitError);
  EXPECT_EQ(b.err, "selfdoc: " + dir_ / "bad.ini" +
                       ":2: split-at: 'a{2,1}' is not a regular expression: invalid repetition "
                       "size: {2,1}\n");
}

// Patterns that make a backtracking matcher take exponential time finish at once.
TEST_F(BuildTextsTest, SplitAtTakesLinearTime) {
  // Each pattern needs a b or an x, which the text never holds. A backtracking matcher would try
  // every way of dividing the 40 letters before giving up, on each of the 900 lines.
  std::string f = Write("a.txt", Lines(900, std::string(40, 'a')));
  for (const char* pattern : {"(a|a)*b", "^(a+)+b", "(.*){20}x"}) {
    SCOPED_TRACE(pattern);
    const auto start = std::chrono::steady_clock::now();
    Built b = Build({"--split-at", pattern, f});
    EXPECT_EQ(b.code, 0) << b.err;
    EXPECT_EQ(b.titles.size(), 2u);  // no match: cut at 790 lines
    // The bound is far above what a linear matcher needs, so a slow machine does not fail the
    // test. The steady clock is unaffected by changes of the system time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(b.err.find(": note: --split-at matches no line; 900 lines make 2 sections of up to "
                         "790 lines, cut at blank lines (it has no headings)"),
              std::string::npos)
        << b.err;
  }
}

// More matches than a document holds sections: neighbouring ones share a section.
TEST_F(BuildTextsTest, SplitAtWithMoreMatchesThanSectionsPacksThem) {
  std::string text;
  // Each chapter has 3 lines, 900 in all. A section takes 263 of them, 789 lines, as one more
  // would make 792; the second starts at chapter 264 and holds the other 37, 111 lines.
  for (int n = 1; n <= 300; ++n)
    text += "Chapter " + std::to_string(n) + "\n" + Lines(2);
  Built b = Build({"--split-at", "^Chapter", Write("book.txt", text)});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(b.titles, (std::vector<std::string>{"Chapter 1", "Chapter 264"}));
  EXPECT_EQ(b.lines, (std::vector<int>{789, 111}));
  EXPECT_NE(b.err.find(": note: --split-at matches 300 lines, more sections than a document "
                       "holds (250): neighbouring matches share sections of up to 790 lines, and "
                       "900 lines make 2 sections; too long for one section"),
            std::string::npos)
      << b.err;
}

TEST_F(BuildTextsTest, SeveralInputsEachSplitKeepTheirOrder) {
  Built b = Build(
      {Write("a.txt", Lines(1000, "a")), Write("b.txt", "b\n"), Write("c.txt", Lines(800, "c"))});
  ASSERT_EQ(b.code, 0) << b.err;
  // The numbering of parts starts again with each input: 1000 lines make 790 and 210, 800 make 790
  // and 10, and the short text between them keeps its place.
  EXPECT_EQ(b.titles, (std::vector<std::string>{"A", "A (2)", "B", "C", "C (2)"}));
  // One input lends the document its title, as "Notes" above; with several and none given, it
  // stays empty.
  EXPECT_EQ(b.title, "");
}

TEST_F(BuildTextsTest, TooLongEvenFor250Sections) {
  // 250 sections of 790 lines hold 197500, so the text is one line too long, and the message
  // points at that line.
  Built b = Build({Write("huge.txt", Lines(250 * 790 + 1, "x"))});
  EXPECT_EQ(b.code, authoring::kExitError);
  EXPECT_NE(b.err.find(":197501:1: the text is too long even for 250 sections: at most 197500 "
                       "lines fit"),
            std::string::npos)
      << b.err;
  // Another input takes a section of its own first.
  b = Build({Write("one.txt", "x\n"), dir_ / "huge.txt"});
  // The short input uses up one section, which leaves 249 x 790 = 196710 lines.
  EXPECT_NE(b.err.find("too long even for 249 sections: at most 196710 lines fit"),
            std::string::npos)
      << b.err;
}

TEST_F(BuildTextsTest, TitlesFromFileNames) {
  struct TitleCase {
    const char* file;
    const char* title;
  };
  // Known text endings are dropped in either case, but ".0" and ".1" belong to the name. The first
  // letter is made a capital even outside ASCII, as the last pair shows.
  const TitleCase cases[] = {
      {"intro", "Intro"},    {"intro.txt", "Intro"},
      {"notes.md", "Notes"}, {"README.TEXT", "README"},
      {"key.asc", "Key"},    {"MPL-2.0", "MPL-2.0"},
      {"tar.1", "Tar.1"},    {"\xC3\xA9t\xC3\xA9.txt", "\xC3\x89t\xC3\xA9"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.file);
    Built b = Build({Write(c.file, "x\n"), Write("other.txt", "y\n")});
    ASSERT_EQ(b.code, 0) << b.err;
    EXPECT_EQ(b.titles[0], c.title);
  }
  // With 50 letters the name is over the limit of 40: the title keeps the capital and 39 more, and
  // the build goes on with a note.
  std::string long_name(50, 'n');
  // other.txt was written by the loop above and is used again from here on.
  Built b = Build({Write(long_name + ".txt", "x\n"), dir_ / "other.txt"});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(b.titles[0], "N" + std::string(39, 'n'));
  EXPECT_NE(b.err.find("note: the title from the file's name is cut to 40 characters"),
            std::string::npos);
  // Dropping the ending leaves nothing to make a title from.
  b = Build({Write(".txt", "x\n")});
  EXPECT_EQ(b.code, authoring::kExitError);
  EXPECT_NE(b.err.find("the file's name leaves no title"), std::string::npos) << b.err;
  // An argument may give the title before an equals sign. An empty one is an error and does not
  // fall back on the file's name.
  b = Build({"=" + (dir_ / "other.txt")});
  EXPECT_NE(b.err.find("the section title is empty"), std::string::npos) << b.err;
  // A title given by hand is refused at 41 characters, where one taken from a file's name is
  // merely cut.
  b = Build({std::string(41, 'T') + "=" + (dir_ / "other.txt")});
  EXPECT_EQ(b.code, authoring::kExitError);
}

}  // namespace
