// tests/platform/linux/screen_writer_test.cpp - the bytes of a terminal update: a shift of the
// text rows done by the terminal's scrolling, and the cells rewritten where it cannot scroll.
#include "platform/linux/screen_writer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Cell;
using platform::kColumns;
using platform::kRows;
using platform::terminal::ScreenWriter;
using platform::terminal::TerminalStrings;

std::string written;
void Capture(const char* bytes, size_t length) {
  written.append(bytes, length);
}

// xterm's strings, as its terminfo description has them.
TerminalStrings Xterm() {
  TerminalStrings t;
  t.cup = "\x1b[%i%p1%d;%p2%dH";
  t.home = "\x1b[H";
  t.csr = "\x1b[%i%p1%d;%p2%dr";
  t.ind = "\n";
  t.ri = "\x1bM";
  t.indn = "\x1b[%p1%dS";
  t.rin = "\x1b[%p1%dT";
  t.el = "\x1b[K";
  t.ech = "\x1b[%p1%dX";
  t.cuf = "\x1b[%p1%dC";
  t.cuu1 = "\x1b[A";
  t.clear = "\x1b[H\x1b[2J";
  t.sgr0 = "\x1b(B\x1b[m";
  t.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  t.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  t.civis = "\x1b[?25l";
  t.cnorm = "\x1b[?12l\x1b[?25h";
  t.colors = 256;
  t.bce = true;
  t.auto_margins = true;
  t.eats_newline = true;
  return t;
}

// Light grey on blue, a letter at the start of each row; the status row holds "S".
struct Screen {
  Cell cells[kRows * kColumns];
  explicit Screen(int first_letter) {
    for (Cell& c : cells)
      c = Cell{' ', 0x17};
    for (int r = 0; r < kRows - 1; ++r)
      cells[r * kColumns] = Cell{static_cast<uint8_t>('A' + first_letter + r), 0x17};
    cells[(kRows - 1) * kColumns] = Cell{'S', 0x17};
  }
};

// The writer after it drew rows A to X and the status row, with the cursor hidden.
void DrawFirst(ScreenWriter& writer, const TerminalStrings& strings) {
  const char* glyphs[256];
  static char ascii[256][2];
  for (int b = 0; b < 256; ++b) {
    ascii[b][0] = b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '?';
    glyphs[b] = ascii[b];
  }
  writer.Setup(strings, glyphs, Capture);
  writer.SetSize(kRows, kColumns);
  Screen first(0);
  writer.Present(first.cells, 1, 0);
  written.clear();
}

TEST(ScreenWriter, OneLineDownIsTheTerminalsScrollAndTheNewRow) {
  static ScreenWriter writer;
  DrawFirst(writer, Xterm());
  Screen next(1);  // B to Y
  next.cells[(kRows - 2) * kColumns] = Cell{'Z', 0x17};
  writer.Present(next.cells, 1, 0);
  // From the status row up to row 24, one line feed in the scroll region 1-24 set at the first
  // update, then only the new row's letter: its blanks are those the scroll brought in.
  EXPECT_EQ(written, "\r\x1b[A\nZ");
}

TEST(ScreenWriter, WithoutAScrollRegionTheChangedCellsAreWritten) {
  static ScreenWriter writer;
  TerminalStrings strings = Xterm();
  strings.csr = nullptr;
  DrawFirst(writer, strings);
  Screen next(1);
  next.cells[(kRows - 2) * kColumns] = Cell{'Z', 0x17};
  writer.Present(next.cells, 1, 0);
  std::string expected = "\x1b[HB";
  for (char letter = 'C'; letter <= 'X'; ++letter)
    expected += std::string("\r\n") + letter;
  expected += "\r\nZ";
  EXPECT_EQ(written, expected);
}

}  // namespace
