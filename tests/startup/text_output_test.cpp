// tests/startup/text_output_test.cpp - the document's text on standard output when there is no
// screen: its bytes, the sections under their titles (unless they begin with them), --section,
// a damaged file, --help and --version.
#include "startup/text_output.hpp"
#include "kit/program_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/self_check.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "startup/arguments.hpp"
#include "startup/run_sequence.hpp"
#include "tests/startup/built_document.hpp"

namespace {

using startup_test::SectionText;

// Each test writes a document through doc_, runs the text sequence on the headless backend, then
// compares what that backend recorded: the exit code, standard output and error output. Settings
// such as the output encoding or the largest free block go between SetUp and Run, because Run
// itself resets nothing.
class TextOutputTest : public ::testing::Test {
 protected:
  // The test runner calls this once per test. Tests that loop over a table call it again before
  // each case, since their exact comparisons need both output streams to start empty.
  void SetUp() override {
    headless::Reset();
    headless::SetStandardOutputIsScreen(false);
  }
  // Section 0 stands for the whole document and 1 is its first section. The result is the exit
  // code with which the sequence ended.
  int Run(int only_section, bool help = false) {
    return headless::RunProgram([&] { startup::RunTextSequence(only_section, help); });
  }
  startup_test::BuiltDocument doc_;
};

// Code page 437 bytes 130 (é), 1 (☺), 127 (⌂) and 196 (─).
const SectionText kOne = {"Only",
                          {"Caf\x82",
                           "a\x01"
                           "b\x7F",
                           "", "\xC4\xC4"}};

// The title "Only" does not appear, since a document of one section is written as bare lines. In
// kOne the literal is split before the b because a hex escape takes every hex digit that follows,
// and b is one: "\x01b" would be a single escape.
TEST_F(TextOutputTest, OneSectionIsItsLinesInUtf8WithLineFeeds) {
  doc_.Write({kOne});
  ASSERT_EQ(Run(0), 0);
  EXPECT_EQ(headless::StandardOutput(), "Caf\u00E9\na\u263Ab\u2302\n\n\u2500\u2500\n");
  EXPECT_EQ(headless::ErrorOutput(), "");
  // Nothing was drawn: the screen is as Reset left it.
  EXPECT_EQ(headless::Row(1), std::string(80, ' '));
}

// The underline is as long as the title in characters, not in UTF-8 bytes: "Café two" takes 9
// bytes but gets 8 signs. A section without lines still gets its title and underline.
TEST_F(TextOutputTest, SectionsStandUnderTheirTitlesWithABlankLineBetween) {
  doc_.Write({{"First", {"one", "two"}}, {"Caf\x82 two", {"three"}}, {"Empty", {}}});
  ASSERT_EQ(Run(0), 0);
  EXPECT_EQ(headless::StandardOutput(),
            "First\n=====\none\ntwo\n"
            "\nCaf\u00E9 two\n========\nthree\n"
            "\nEmpty\n=====\n");
}

// A long text's text output is the text: bash(1)'s manual page had 125 lines more, one title
// for every section that begins with it.
TEST_F(TextOutputTest, ASectionThatBeginsWithItsTitleIsNotTitledAgain) {
  // In each case the section stands second, so written starts with "\n" exactly where a title is
  // added. That title brings its own blank line even though the section before already ends in
  // one.
  struct Case {
    const char* name;
    SectionText second;  // after a section that ends in a blank line
    std::string written;
  };
  // The table pins what counts as beginning with the title. The signs around a # heading and
  // differences in blanks do not matter, but further words on the line do. The title may stand as
  // late as the third line ("NAME" after a header and a blank line); on the fourth it comes too
  // late. "Options (2)" keeps its title here because the section before it is "First", not
  // "Options".
  const Case cases[] = {
      {"an underlined heading",
       {"Install", {"Install", "-------", "run it"}},
       "Install\n-------\nrun it\n"},
      {"a # heading", {"Install", {"## Install ##", "run it"}}, "## Install ##\nrun it\n"},
      {"blanks in a heading",
       {"Getting started", {"  Getting   started  ", "text"}},
       "  Getting   started  \ntext\n"},
      {"a line that only begins with the title",
       {"Open", {"Open line 1"}},
       "\nOpen\n====\nOpen line 1\n"},
      {"a manual page's header line before NAME",
       {"NAME", {"BASH(1)    General Commands Manual    BASH(1)", "", "NAME", "  bash"}},
       "BASH(1)    General Commands Manual    BASH(1)\n\nNAME\n  bash\n"},
      {"a title cut short",
       {"Building documents of your own from", {"Building documents of your own from texts"}},
       "\nBuilding documents of your own from\n===================================\n"
       "Building documents of your own from texts\n"},
      {"a word that only begins with the title",
       {"Intro", {"Introduction", "text"}},
       "\nIntro\n=====\nIntroduction\ntext\n"},
      {"the title further down, with more words",
       {"NAME", {"x", "", "NAME and more"}},
       "\nNAME\n====\nx\n\nNAME and more\n"},
      {"the title on the fourth line",
       {"NAME", {"x", "", "", "NAME"}},
       "\nNAME\n====\nx\n\n\nNAME\n"},
      {"a continued part",
       {"Options (2)", {"  -x  more"}},
       "\nOptions (2)\n===========\n  -x  more\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The first section begins with its own title and ends in a blank line, so its part of the
    // expected text is the same in every case.
    doc_.Write({{"First", {"First", "=====", "one", ""}}, c.second});
    ASSERT_EQ(Run(0), 0);
    EXPECT_EQ(headless::StandardOutput(), "First\n=====\none\n\n" + c.written);
  }
  // Parts cut from one text go on without anything between them.
  struct Parts {
    const char* name;
    std::vector<SectionText> texts;
    std::string written;
  };
  // A numbered title goes on from the section before when the words ahead of the number match that
  // title, or are the start of it where room was needed for the number. "Option (2)" after
  // "Options" shows the limit: "Option" is also a start of that title, yet the section gets its
  // own heading and blank line.
  const Parts parts[] = {
      {"parts of one text",
       {{"Options", {"Options", "  -a"}}, {"Options (2)", {"  -b"}}, {"Options (3)", {"  -c"}}},
       "Options\n  -a\n  -b\n  -c\n"},
      {"a long title cut for the number",
       {{"Shell builtin commands and their options", {"x"}},
        {"Shell builtin commands and their (2)", {"y"}}},
       "Shell builtin commands and their options\n"
       "========================================\nx\ny\n"},
      {"another title with a number",
       {{"Options", {"Options"}}, {"Option (2)", {"b"}}},
       "Options\n\nOption (2)\n==========\nb\n"},
  };
  for (const Parts& c : parts) {
    SCOPED_TRACE(c.name);
    SetUp();
    doc_.Write(c.texts);
    ASSERT_EQ(Run(0), 0);
    EXPECT_EQ(headless::StandardOutput(), c.written);
  }
  // Without a blank line at the end of the one before, a blank line parts them.
  SetUp();
  // Each section begins with its title, so none is added, and the blank lines in the result come
  // from the writer alone.
  doc_.Write({{"A", {"A", "one"}}, {"B", {"B", "two"}}, {"C", {"C", "three"}}});
  ASSERT_EQ(Run(0), 0);
  EXPECT_EQ(headless::StandardOutput(), "A\none\n\nB\ntwo\n\nC\nthree\n");
}

TEST_F(TextOutputTest, OneSectionAskedForIsOnlyItsText) {
  doc_.Write({{"First", {"one"}}, {"Second", {"two", "2"}}});
  // A section asked for by number comes without title or underline, though "Second" would get both
  // in the text of the whole document.
  ASSERT_EQ(Run(2), 0);
  EXPECT_EQ(headless::StandardOutput(), "two\n2\n");
}

TEST_F(TextOutputTest, ASectionThatIsNotThereIsAUsageError) {
  struct Case {
    std::vector<SectionText> texts;
    int section;
    const char* message;
  };
  // The message gives the valid range, or says that there is one section only, where a range would
  // read "1 to 1".
  const Case cases[] = {
      {{{"A", {"a"}}, {"B", {"b"}}}, 3, "manual: --section 3: the document has sections 1 to 2\n"},
      {{kOne}, 2, "manual: --section 2: the document has one section only\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SetUp();
    doc_.Write(c.texts);
    EXPECT_EQ(Run(c.section), startup::kUsageExit);
    EXPECT_EQ(headless::StandardOutput(), "");
    EXPECT_EQ(headless::ErrorOutput(), c.message);
  }
}

// Sections whose author did not allow printing or saving are left out of the text, named in
// one line on standard error; the rest comes as ever, and the exit status is 0.
TEST_F(TextOutputTest, SectionsNotToBePrintedAreWithheld) {
  struct Case {
    const char* name;
    std::vector<SectionText> texts;
    std::string out, err;
  };
  // The flag is set after construction because the braces fill only the title and the lines.
  auto text = [](const char* title, std::vector<std::string> lines, bool print) {
    SectionText t{title, std::move(lines)};
    t.print = print;
    return t;
  };
  const std::string kNote = " withheld from the text: its author allows no printing or saving\n";
  // The numbers in the note are places in the document, so leaving out section 1 does not renumber
  // the rest. Blank lines go between sections that are written: "C" after two withheld ones starts
  // the output without one. With everything withheld the output is empty and the exit code still
  // 0.
  const Case cases[] = {
      {"one of three",
       {text("First", {"one"}, true), text("Secret", {"two"}, false), text("Third", {"3"}, true)},
       "First\n=====\none\n\nThird\n=====\n3\n",
       "manual: section 2" + kNote},
      {"the first two of three",
       {text("A", {"a"}, false), text("B", {"b"}, false), text("C", {"c"}, true)},
       "C\n=\nc\n",
       "manual: sections 1, 2" + kNote},
      {"three of four",
       {text("A", {"a"}, false), text("B", {"b"}, true), text("C", {"c"}, false),
        text("D", {"d"}, false)},
       "B\n=\nb\n",
       "manual: sections 1, 3, 4" + kNote},
      {"all of two",
       {text("A", {"a"}, false), text("B", {"b"}, false)},
       "",
       "manual: sections 1, 2" + kNote},
      {"the only section", {text("Only", {"x"}, false)}, "", "manual: section 1" + kNote},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    doc_.Write(c.texts);
    EXPECT_EQ(Run(0), 0);
    EXPECT_EQ(headless::StandardOutput(), c.out);
    EXPECT_EQ(headless::ErrorOutput(), c.err);
  }
}

// Asking for a withheld section by number is a usage error, while the whole text merely leaves it
// out. Asking for section 1 gives no note about section 2.
TEST_F(TextOutputTest, ASectionNotToBePrintedIsRefusedWhenAskedFor) {
  SectionText secret{"Secret", {"two"}};
  secret.print = false;
  doc_.Write({{"First", {"one"}}, secret});
  EXPECT_EQ(Run(2), startup::kUsageExit);
  EXPECT_EQ(headless::StandardOutput(), "");
  EXPECT_EQ(
      headless::ErrorOutput(),
      "manual: --section 2 withheld from the text: its author allows no printing or saving\n");
  SetUp();
  doc_.Write({{"First", {"one"}}, secret});
  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(headless::StandardOutput(), "one\n");
  EXPECT_EQ(headless::ErrorOutput(), "");
}

// The list of many withheld sections is cut where the line is full, never the line itself.
TEST_F(TextOutputTest, AManySectionsWithheldLineIsCut) {
  std::vector<SectionText> texts;
  for (int i = 1; i <= 120; ++i) {
    SectionText t{"S" + std::to_string(i), {"x"}};
    // Only section 120 may be printed. The full list of the other 119 would take 485 characters:
    // 249 digits and 118 separators of two.
    t.print = i == 120;
    texts.push_back(t);
  }
  doc_.Write(texts);
  EXPECT_EQ(Run(0), 0);
  EXPECT_EQ(headless::StandardOutput(), "S120\n====\nx\n");
  const std::string& err = headless::ErrorOutput();
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // prefix.
  EXPECT_EQ(err.rfind("manual: sections 1, 2, 3, ", 0), 0u) << err;
  EXPECT_NE(err.find(", ... withheld from the text"), std::string::npos) << err;
  // The first line feed is also the last byte, so the note is exactly one line and the cut has not
  // lost its end.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST_F(TextOutputTest, ADamagedFileWritesNothingAndSaysWhy) {
  // The last argument has the file written damaged, so that the self-check fails before any text
  // is written.
  doc_.Write({kOne}, "", true);
  EXPECT_EQ(Run(0), startup::kSelfCheckFailedExit);
  EXPECT_EQ(headless::StandardOutput(), "");
  EXPECT_NE(headless::ErrorOutput().find("manual: " + doc_.Path() +
                                         ": has failed the self-verification test"),
            std::string::npos)
      << headless::ErrorOutput();
}

TEST_F(TextOutputTest, ShortMemoryWritesNothing) {
  doc_.Write({kOne});
  // This must follow SetUp, whose Reset would come after the setting otherwise. The run has to
  // stop before the first byte of text.
  headless::SetLargestFreeBlock(62999);
  EXPECT_EQ(Run(0), startup::kShortMemoryExit);
  EXPECT_EQ(headless::StandardOutput(), "");
  EXPECT_EQ(headless::ErrorOutput(), "manual: Insufficient Memory to Execute\n");
}

// Bytes 0x82 and 0xC4 pass unchanged, while 0x01 and 0x7F, which are glyphs in UTF-8 output,
// become '?' because a terminal would take them as control codes.
TEST_F(TextOutputTest, CodePage437OutputKeepsTheBytesButNoControlCodes) {
  doc_.Write({kOne});
  headless::SetOutputEncoding(platform::TextEncoding::kCp437);
  ASSERT_EQ(Run(0), 0);
  EXPECT_EQ(headless::StandardOutput(), "Caf\x82\na?b?\n\n\xC4\xC4\n");
}

TEST_F(TextOutputTest, HelpNamesTheProgramItsSectionsAndOptions) {
  doc_.Write({{"First", {"one"}}, {"Caf\x82", {"two"}}}, "The manual");
  // Only the last part of the path may appear in the usage line: "./bin/handbook" gives
  // "handbook".
  platform::SetProgramName("./bin/handbook");
  ASSERT_EQ(Run(0, true), 0);
  const std::string& out = headless::StandardOutput();
  // The pieces are looked for one by one, so the wording between them can change without breaking
  // the test.
  for (const char* wanted :
       {"Usage: handbook [--text] [--section N] [-h|--help] [--version]\n",
        "Document: The manual\n", "    1  First\n", "    2  Caf\u00E9\n", "  --text ",
        "  --section N ", "  -h, --help ", "Exit status: 0 done; 2 ", " 25 no terminal",
        " 200 to 202 a damaged file;", "  --version ", "  PgUp, PgDn, b, Space ", "Esc leaves"}) {
    EXPECT_NE(out.find(wanted), std::string::npos) << wanted << "\n" << out;
  }
}

TEST_F(TextOutputTest, HelpOfADocumentWithoutATitleListsItsSectionsOnly) {
  // The empty title is passed explicitly; the "Document:" line must then be absent, not left
  // blank.
  doc_.Write({{"First", {"one"}}, {"Second", {"two"}}}, "");
  ASSERT_EQ(Run(0, true), 0);
  const std::string& out = headless::StandardOutput();
  EXPECT_EQ(out.find("Document:"), std::string::npos) << out;
  EXPECT_NE(out.find("Sections (2):\n    1  First\n    2  Second\n"), std::string::npos) << out;
}

TEST_F(TextOutputTest, VersionNamesTheViewersVersionAndTarget) {
  platform::SetProgramName("/somewhere/notes");
  // No document is written first: the version has to come without one.
  ASSERT_EQ(headless::RunProgram([] { startup::WriteVersion(); }), 0);
  EXPECT_EQ(headless::StandardOutput(), "notes: selfdoc viewer 0.1.0, target headless\n");
}

}  // namespace
