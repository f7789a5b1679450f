// tests/authoring/text_input_long_line_test.cpp - a text of a few very long lines, the shape of
// a minified or binary file given by mistake: wrapped whole, piece by piece, in one pass.
//
// The lines are long enough that wrapping which copies the rest of the line for every piece
// (work growing with the square of the length) would hold the tool for minutes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/text_input.hpp"

namespace {

constexpr size_t kLength = 8u << 20;  // 8 MB on one line

TEST(ReadTextLongLines, AWordOfMegabytesIsCutEvery80Columns) {
  std::string text(kLength, 'x');
  text[0] = 'a';
  text[kLength - 1] = 'z';
  const std::vector<authoring::SourceLine> lines = authoring::ReadText(text, "t.txt", {});
  ASSERT_EQ(lines.size(), (kLength + 79) / 80);
  EXPECT_EQ(lines.front().text, "a" + std::string(79, 'x'));
  EXPECT_EQ(lines.back().text, std::string(kLength % 80 - 1, 'x') + "z");
  EXPECT_EQ(lines.back().line, 1);
  // Each piece keeps the input columns of its characters.
  EXPECT_EQ(lines[1].ColumnOf(0), 81);
  EXPECT_EQ(lines.back().ColumnOf(0), static_cast<int>(kLength / 80 * 80 + 1));
}

TEST(ReadTextLongLines, WordsOfMegabytesBreakAtTheirBlanks) {
  // Sixteen words of four letters and their blanks fill 80 columns; the blank at each break goes.
  std::string sixteen;
  for (int i = 0; i < 16; ++i)
    sixteen += "word ";
  const size_t pieces = kLength / 80;
  std::string text;
  for (size_t i = 0; i < pieces; ++i)
    text += sixteen;
  const std::vector<authoring::SourceLine> lines = authoring::ReadText(text, "t.txt", {});
  ASSERT_EQ(lines.size(), pieces);
  for (size_t i : {size_t{0}, pieces / 2, pieces - 2})
    EXPECT_EQ(lines[i].text, sixteen.substr(0, 79)) << i;
  EXPECT_EQ(lines[1].ColumnOf(0), 81);
}

}  // namespace
