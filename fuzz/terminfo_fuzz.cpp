// fuzz/terminfo_fuzz.cpp - arbitrary bytes as a compiled terminfo entry, and arbitrary
// parameterised strings through the expansion and the screen writer.
//
// A user's ~/.terminfo or $TERMINFO may hold anything. Properties: loading never reads outside
// the bytes (the sanitizers watch); every string capability the entry yields is ended inside
// them; numbers are -1 or more; every string, the entry's own or the input itself, expands to a
// text that ends within the expansion's buffer, or to null; and the screen writer, given the
// entry's strings (or the input in place of one of an ANSI terminal's), draws a few screens and
// gives the terminal back without a fault, whatever fails to expand or expands too long.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "kit/screen.hpp"
#include "platform/linux/screen_writer.hpp"
#include "platform/linux/terminfo.hpp"

namespace {

using namespace platform::terminal;
using platform::Cell;
using platform::kColumns;
using platform::kRows;

constexpr const char* kNames[] = {"am",    "bce",   "xenl",  "cols",  "lines", "colors", "cup",
                                  "csr",   "setaf", "setab", "sgr",   "sgr0",  "smcup",  "kmous",
                                  "indn",  "ech",   "civis", "cnorm", "AX",    "XT",     "Tc",
                                  "Smulx", "kUP5",  "u6",    "box1",  "OTbs",  "RGB",    "E3"};

void Expand(const char* capability) {
  for (const int a : {0, 1, 23, 255, -7}) {
    const char* text = TerminfoExpand(capability, a, 79);
    if (text != nullptr && std::strlen(text) >= 2048) std::abort();
  }
}

size_t written = 0;
void Sink(const char* bytes, size_t length) {
  // Every byte is looked at, so that a write of bytes outside a buffer is seen.
  for (size_t i = 0; i < length; ++i)
    written += static_cast<unsigned char>(bytes[i]) == 0xFF;
  written += length;
}

// Text rows that say their line, in the viewer's colours, the status row, and a window.
void Page(Cell* cells, int top, bool window) {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int line = top + r;
      const uint8_t ch =
          c < 8 && (line + c) % 3 != 0 ? static_cast<uint8_t>('a' + (line + c) % 26) : ' ';
      cells[r * kColumns + c] = Cell{ch, static_cast<uint8_t>(r == kRows - 1 ? 0x70 : 0x17)};
    }
  }
  if (!window) return;
  for (int r = 8; r < 14; ++r)
    for (int c = 20; c < 60; ++c)
      cells[r * kColumns + c] = Cell{static_cast<uint8_t>(0xB0 + c % 3), static_cast<uint8_t>(c)};
}

void Draw(const TerminalStrings& strings) {
  static ScreenWriter writer;
  static const char* glyphs[256];
  static char ascii[256][2];
  for (int b = 0; b < 256; ++b) {
    ascii[b][0] = b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '?';
    glyphs[b] = ascii[b];
  }
  if (!writer.Setup(strings, glyphs, Sink)) return;
  writer.SetSize(kRows, kColumns);
  static Cell cells[kRows * kColumns];
  // The first screen, a line down, a page down, a page up with the cursor shown, a window.
  for (const int top : {1, 2, 26, 2}) {
    Page(cells, top, false);
    writer.Present(cells, 5, top == 2 ? kRows : 0);
  }
  Page(cells, 2, true);
  writer.Present(cells, 1, 0);
  writer.SetSize(kRows + 7, kColumns + 3);
  const char* notice[] = {"Please make the terminal", "at least 80 x 25"};
  writer.Notice(notice, 2);
  writer.Restore();
}

// An ANSI terminal's strings, the one named by selector replaced by text.
TerminalStrings WithOne(uint8_t selector, const char* text) {
  TerminalStrings t;
  t.cup = "\x1b[%i%p1%d;%p2%dH";
  t.csr = "\x1b[%i%p1%d;%p2%dr";
  t.ind = "\n";
  t.ri = "\x1bM";
  t.indn = "\x1b[%p1%dS";
  t.rin = "\x1b[%p1%dT";
  t.el = "\x1b[K";
  t.ech = "\x1b[%p1%dX";
  t.cuf = "\x1b[%p1%dC";
  t.sgr0 = "\x1b[m";
  t.setaf = "\x1b[3%p1%dm";
  t.setab = "\x1b[4%p1%dm";
  t.colors = 8;
  t.bce = true;
  t.auto_margins = true;
  const char** slots[] = {&t.cup, &t.cuf,   &t.csr,   &t.indn, &t.rin,
                          &t.ech, &t.setaf, &t.setab, &t.sgr0};
  *slots[selector % (sizeof slots / sizeof slots[0])] = text;
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (LoadTerminfoData(data, size)) {
    for (const char* name : kNames) {
      (void)TerminfoFlag(name);
      if (TerminfoNumber(name) < -1) std::abort();
      if (const char* value = TerminfoString(name)) Expand(value);
    }
    Draw(ReadTerminalStrings());
  }
  // The input itself as a capability string, alone and in the writer's hands.
  static char text[4096];
  const size_t n = size < sizeof text - 1 ? size : sizeof text - 1;
  std::memcpy(text, data, n);
  text[n] = 0;
  Expand(text);
  if (n > 0) Draw(WithOne(data[0], text + 1));
  return 0;
}
