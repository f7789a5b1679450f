// tests/authoring/text_input_test.cpp - reading a section's text: line ends, tabs, code page
// 437, wrapping, and the refusals with their file, line and column.
#include "authoring/text_input.hpp"

#include <gtest/gtest.h>

#include "authoring/error.hpp"

namespace {

using authoring::TextOptions;

// Keeps only the text of each piece and drops its line number and columns. Errors from ReadText
// pass through to the test.
std::vector<std::string> Lines(const std::string& bytes, TextOptions options = {}) {
  std::vector<std::string> lines;
  for (const auto& l : authoring::ReadText(bytes, "t.txt", options))
    lines.push_back(l.text);
  return lines;
}

struct LinesCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
  bool cp437 = false;
};

// Tab stops lie 8 columns apart: after "abc" a tab adds 5 blanks to reach column 8, and after 8
// characters it adds a full 8. A line end closes a line rather than opening one, so "\n" gives one
// empty line and "a\n\nb\n" gives three lines, not four.
const LinesCase kLinesCases[] = {
    {"CR LF, LF and CR end lines", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"an empty file has no lines", "", {}},
    {"a lone line end is one empty line", "\n", {""}},
    {"an empty line in the middle", "a\n\nb\n", {"a", "", "b"}},
    {"CR CR is two line ends", "a\r\rb", {"a", "", "b"}},
    {"tab from column 1", "\tx", {"        x"}},
    {"tab after three characters", "abc\tx", {"abc     x"}},
    {"tab at a stop goes to the next", "12345678\tx", {"12345678        x"}},
    {"UTF-8 to code page 437", "caf\xC3\xA9 \xE2\x94\x80 \xE2\x98\xBA", {"caf\x82 \xC4 \x01"}},
    {"a byte-order mark is skipped", "\xEF\xBB\xBFx", {"x"}},
    {"code page 437 bytes as they stand", "caf\x82 \x01\xFF", {"caf\x82 \x01\xFF"}, true},
};

// The options are built afresh for each row, so a row's cp437 does not carry over to the next.
TEST(ReadText, Lines) {
  for (const LinesCase& c : kLinesCases) {
    SCOPED_TRACE(c.name);
    TextOptions options;
    options.cp437 = c.cp437;
    EXPECT_EQ(Lines(c.input, options), c.lines);
  }
}

TEST(ReadText, WrapsAtAWordBoundary) {
  std::string first(70, 'a');
  std::string word(15, 'b');
  // 70 + blank + 15 = 86 columns: the break comes at the blank.
  EXPECT_EQ(Lines(first + " " + word + "\n"), (std::vector<std::string>{first, word}));
  // A word longer than the line is cut at column 80.
  std::string long_word(100, 'c');
  EXPECT_EQ(Lines(long_word),
            (std::vector<std::string>{long_word.substr(0, 80), long_word.substr(80)}));
  // Exactly 80 columns stays one line; the blanks at a break are dropped.
  std::string eighty(80, 'd');
  EXPECT_EQ(Lines(eighty), std::vector<std::string>{eighty});
  // 79 + 3 + 3 = 85 columns. The blank at column 80 and the two after it all go, so the first
  // piece has 79 characters and the second starts at the f.
  EXPECT_EQ(Lines(std::string(79, 'e') + "   fgh"),
            (std::vector<std::string>{std::string(79, 'e'), "fgh"}));
}

TEST(ReadText, WrappedLinesKeepTheirInputLine) {
  auto lines = authoring::ReadText("x\n" + std::string(100, 'y') + "\nz", "t.txt", {});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].line, 2);
  EXPECT_EQ(lines[2].line, 2);
  EXPECT_EQ(lines[3].line, 3);
}

// The position must open the message, while the reason may stand anywhere in it.
struct ErrorCase {
  const char* name;
  std::string input;
  bool cp437;
  bool wrap;
  const char* where;  // the start of the message
  const char* says;
};

// In the last row the tab fills 8 columns and 75 letters follow, 83 in all. The position counts
// input characters instead: column 81 is filled by the 73rd letter, which is character 74 after
// the tab. The cut-off sequence is reported where it starts, at character 3.
const ErrorCase kErrorCases[] = {
    {"the byte 234 in code page 437", "\n\n\xEA", true, true, "t.txt:3:1: ", "234"},
    {"not UTF-8", "ok\n\xFF", false, true,
     "t.txt:2:1: ", "UTF-8; give the text's encoding with --encoding NAME"},
    {"a cut-off UTF-8 sequence", "ab\xE2\x94", false, true, "t.txt:1:3: ", "UTF-8"},
    {"a wide line with wrapping off", std::string(81, 'w'), false, false,
     "t.txt:1:81: ", "81 columns"},
    {"a tab counts its columns", "\t" + std::string(75, 'w'), false, false,
     "t.txt:1:74: ", "83 columns"},
};

TEST(ReadText, Refusals) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.name);
    TextOptions options;
    options.cp437 = c.cp437;
    options.wrap = c.wrap;
    // Bytes that are not UTF-8 are refused on request. The tests that go through Lines leave this
    // option at its default.
    options.refuse_not_utf8 = true;
    try {
      authoring::ReadText(c.input, "t.txt", options);
      // Reached only if nothing was thrown. It records the failure and lets the remaining rows
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const authoring::Error& e) {
      std::string what = e.what();
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(what.rfind(c.where, 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

}  // namespace
