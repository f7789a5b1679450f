// tests/viewer/section_fixture.hpp - a section put straight into the LineTable and viewed on
// the headless backend, for the viewer's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decode/line_table.hpp"
#include "document/document.hpp"
#include "kit/screen.hpp"
#include "kit/text.hpp"
#include "platform/headless/headless.hpp"
#include "viewer/viewer.hpp"

namespace viewer_test {

// The section's colours in these tests: text 15 on 1, status 0 on 3, so that each is told apart
// from the other and from the hit's 14 on 4.
constexpr int kTextFg = 15, kTextBg = 1;
constexpr int kStatusFg = 0, kStatusBg = 3;

// The status texts as the reader sees them; bytes 24 and 25 are the arrows.
const std::string kStatusPlain =
    " Top=        \x18 \x19 PgDn PgUp Home End -Scroll <Q>uit <F>ind <N>ext <G>oto F1-Help ";
const std::string kStatusPrinting =
    " Top=        \x18 \x19 PgDn  PgUp -Scroll <Q>uit <F>ind <N>ext <G>oto <M>ore  F1-Help ";
const std::string kStatusMore =
    " Top=             <P>rint Screen  <Alt-P>rint All  <Alt-D>isk  <M>ore  F1-Help ";

// Row 25: a status text (79 characters leave column 80 as it was) with the counter at column 7.
inline std::string StatusRow(std::string text, const std::string& counter, char column80 = ' ') {
  if (text.size() < 80) text.push_back(column80);
  text.replace(6, counter.size(), counter);
  return text;
}

inline std::string Padded(const std::string& s) {
  std::string row = s.substr(0, 80);
  row.resize(80, ' ');
  return row;
}

// "Line 7 of the text" and so on: each line tells its number.
inline std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    char text[40];
    std::snprintf(text, sizeof text, "Line %d of the text", i);
    lines.push_back(text);
  }
  return lines;
}

class SectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    startup::PrintEnabled = 0;
    startup::TextColors = {kTextFg, kTextBg};
    startup::StatusColors = {kStatusFg, kStatusBg};
  }
  void TearDown() override {
    headless::SetWaitHook(nullptr);
    // A run that ran out of keys inside the viewer would leave the table behind.
    EXPECT_FALSE(decode::LineTableAllocated());
    startup::PrintEnabled = 0;
  }

  // Views the lines with the keys pushed so far; the script must end the viewer.
  static int View(const std::vector<std::string>& lines) {
    return headless::RunProgram([&] {
      decode::AllocateLineTable();
      for (size_t i = 0; i < lines.size(); ++i) {
        decode::StoreLine(static_cast<int>(i + 1),
                          platform::TextView(reinterpret_cast<const uint8_t*>(lines[i].data()),
                                             static_cast<int>(lines[i].size())));
      }
      decode::LineCount = static_cast<int16_t>(lines.size());
      viewer::RunViewer();
      decode::ReleaseLineTable();
    });
  }

  // Rows 1 to 24 show lines first to first + 23 (blank rows past the end) in the text colours.
  static void ExpectPage(const std::vector<std::string>& lines, int first) {
    ExpectPageText(lines, first);
    for (int row = 1; row <= 24; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(headless::Fg(column, row), kTextFg) << "column " << column;
        EXPECT_EQ(headless::Bg(column, row), kTextBg) << "column " << column;
      }
    }
  }

  // The characters only, whatever their colours (a highlight may stand on them).
  static void ExpectPageText(const std::vector<std::string>& lines, int first) {
    for (int row = 1; row <= 24; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      const int line = first + row - 1;
      const bool in_text = line >= 1 && line <= static_cast<int>(lines.size());
      EXPECT_EQ(headless::Row(row), Padded(in_text ? lines[line - 1] : ""));
    }
  }

  static void ExpectStatusColours() {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(headless::Fg(column, 25), kStatusFg) << "column " << column;
      EXPECT_EQ(headless::Bg(column, 25), kStatusBg) << "column " << column;
    }
  }
};

}  // namespace viewer_test
