// tests/platform/linux/screen_writer_emulated_test.cpp - the screen writer's bytes run through
// a terminal emulator (libvterm): after every update the emulated screen must show the cells, in
// the glyphs and the colours and attributes the terminal can show, for every terminal type the
// program is made for, each set up from its own terminfo description.
//
// libvterm is one terminal for all of them: a sequence that a description uses and libvterm does
// not know is collected, and only the cursor-shape sequences listed in kIgnoredSequences may be
// among them. libvterm erases in the background colour in force, as a terminal with bce does;
// for a description without bce the emulator switches to the default background around every
// sequence that may erase, so that a writer relying on bce where there is none shows wrong
// colours here.
#include <gtest/gtest.h>
#include <vterm.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "format/cp437.hpp"
#include "kit/screen.hpp"
#include "platform/linux/colors.hpp"
#include "platform/linux/screen_writer.hpp"
#include "platform/linux/terminfo.hpp"
#include "tests/support/case_name.hpp"

namespace {

using platform::Cell;
using platform::kColumns;
using platform::kRows;
using platform::terminal::CellLook;
using platform::terminal::LookOf;
using platform::terminal::ScreenWriter;
using platform::terminal::TerminalStrings;

constexpr const char* kTerminalTypes[] = {"xterm-256color", "xterm", "screen", "tmux-256color",
                                          "linux",          "vt100", "vt220",  "xterm-mono"};

// Sequences libvterm does not carry out and that change nothing on the screen: the Linux
// console's cursor shape, CSI ? 1 c and CSI ? 0 c, in its civis and cnorm.
const std::set<std::string> kIgnoredSequences = {"CSI ?0c", "CSI ?1c"};

// What the terminal description lacks, for the cases of terminals without a capability.
struct Without {
  bool csr = false;
  bool bce = false;
  bool colors = false;
};

TerminalStrings StringsOf(const char* term, Without without) {
  EXPECT_TRUE(platform::terminal::LoadTerminfoNamed(term)) << term;
  TerminalStrings t = platform::terminal::ReadTerminalStrings();
  if (without.csr) t.csr = nullptr;
  if (without.bce) t.bce = false;
  if (without.colors) {
    t.setaf = t.setab = nullptr;
    t.colors = 0;
  }
  return t;
}

// An emulated terminal of rows x columns fed by the writer's sink.
class Emulator {
 public:
  Emulator(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(
        vt_, [](const char*, size_t, void*) {}, nullptr);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_ = VTermScreenCallbacks{};
    callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->visible_ = value->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    fallbacks_ = VTermParserCallbacks{};
    fallbacks_.csi = [](const char* leader, const long args[], int count, const char* intermed,
                        char command, void* user) {
      std::string text = "CSI ";
      if (leader != nullptr) text += leader;
      for (int i = 0; i < count; ++i) {
        if (i > 0) text += ";";
        if (!CSI_ARG_IS_MISSING(args[i])) text += std::to_string(CSI_ARG(args[i]));
      }
      if (intermed != nullptr) text += intermed;
      text += command;
      static_cast<Emulator*>(user)->unknown_.insert(text);
      return 1;
    };
    fallbacks_.control = [](unsigned char control, void* user) {
      static_cast<Emulator*>(user)->unknown_.insert("control " + std::to_string(control));
      return 1;
    };
    vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // A terminal without bce: libvterm erases (and scrolls in blanks) in the colours in force,
  // so before each sequence that may erase, the background goes back to the default and
  // reverse video off, and afterwards both are put back as they were.
  void EraseInDefaultColours() { no_bce_ = true; }

  void Feed(const char* bytes, size_t length) {
    if (!no_bce_) {
      vterm_input_write(vt_, bytes, length);
      return;
    }
    pending_.append(bytes, length);
    size_t done = 0;
    while (done < pending_.size()) {
      const size_t n = SequenceLength(pending_, done);
      if (n == 0) break;  // the rest comes with the next write
      const std::string sequence = pending_.substr(done, n);
      if (MayErase(sequence))
        FeedInDefaultColours(sequence);
      else
        vterm_input_write(vt_, sequence.data(), sequence.size());
      done += n;
    }
    pending_.erase(0, done);
  }

  VTermScreenCell CellAt(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  VTermPos CursorPosition() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    return position;
  }
  bool CursorVisible() const { return visible_; }
  const std::set<std::string>& Unknown() const { return unknown_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  void Resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
  }
  // The text of a row from column 1, its blanks at the end left out.
  std::string RowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) {
      const uint32_t c = CellAt(row, column).chars[0];
      text.push_back(c == 0 ? ' ' : c < 0x80 ? static_cast<char>(c) : '?');
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_;
  VTermParserCallbacks fallbacks_;
  int rows_;
  int columns_;
  bool visible_ = true;
  std::set<std::string> unknown_;
  bool no_bce_ = false;
  std::string pending_;

  // The length of the escape sequence, control or text byte at text[at]; 0 when the sequence
  // is not complete yet.
  static size_t SequenceLength(const std::string& text, size_t at) {
    if (text[at] != '\x1b') return 1;
    if (at + 1 >= text.size()) return 0;
    size_t i = at + 1;
    if (text[i] == '[') {
      for (++i; i < text.size(); ++i)
        if (text[i] >= 0x40 && text[i] <= 0x7E) return i - at + 1;
      return 0;
    }
    while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x2F)
      ++i;  // intermediate bytes, as in ESC ( B
    return i < text.size() ? i - at + 1 : 0;
  }

  // Erases (EL, ECH, ED, and inserting or deleting characters or lines) and what may scroll
  // (LF, IND, RI, SU, SD).
  static bool MayErase(const std::string& sequence) {
    if (sequence == "\n" ||
        sequence ==
            "\x1b"
            "D" ||
        sequence ==
            "\x1b"
            "M")
      return true;
    if (sequence.size() < 3 || sequence[1] != '[' || sequence[2] == '?') return false;
    return std::string("KXJSTLM@P").find(sequence.back()) != std::string::npos;
  }

  void FeedInDefaultColours(const std::string& sequence) {
    VTermState* state = vterm_obtain_state(vt_);
    VTermValue background, reverse;
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &background);
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
    Write("\x1b[49;27m");
    vterm_input_write(vt_, sequence.data(), sequence.size());
    if (!VTERM_COLOR_IS_DEFAULT_BG(&background.color) && VTERM_COLOR_IS_INDEXED(&background.color))
      Write("\x1b[48;5;" + std::to_string(background.color.indexed.idx) + "m");
    if (reverse.boolean) Write("\x1b[7m");
  }
  void Write(const std::string& text) { vterm_input_write(vt_, text.data(), text.size()); }
};

Emulator* emulator = nullptr;
size_t bytes_written = 0;
void Feed(const char* bytes, size_t length) {
  emulator->Feed(bytes, length);
  bytes_written += length;
}

int ColorIndex(const VTermColor& color, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&color)) return color.indexed.idx;
  return 1000;  // a colour the writer never sets
}

std::string Describe(uint32_t glyph, int fg, int bg, bool bold, bool reverse) {
  return "U+" + std::to_string(glyph) + " fg " + std::to_string(fg) + " bg " + std::to_string(bg) +
         (bold ? " bold" : "") + (reverse ? " reverse" : "");
}

// The emulated screen against the cells (and, on a larger terminal, blanks beyond them) and the
// cursor: an empty text when they agree, else the first few differences.
std::string Differences(const Emulator& e, const Cell* cells, int colors, int cursor_column,
                        int cursor_row, bool check_visibility) {
  std::string found;
  int count = 0;
  for (int row = 1; row <= e.rows(); ++row) {
    for (int column = 1; column <= e.columns(); ++column) {
      const bool inside = row <= kRows && column <= kColumns;
      const VTermScreenCell got = e.CellAt(row, column);
      const uint32_t got_glyph = got.chars[0] == 0 ? ' ' : got.chars[0];
      if (!inside) {
        if (got_glyph != ' ' && count++ < 4)
          found += "(" + std::to_string(column) + "," + std::to_string(row) + ") not blank\n";
        continue;
      }
      const Cell& cell = cells[(row - 1) * kColumns + column - 1];
      const CellLook look = LookOf(cell.attr, colors);
      const uint32_t glyph = look.hidden ? ' ' : platform::Cp437ToUnicode(cell.ch);
      const int got_fg = ColorIndex(got.fg, true), got_bg = ColorIndex(got.bg, false);
      const bool got_bold = got.attrs.bold != 0, got_reverse = got.attrs.reverse != 0;
      if (glyph == got_glyph && look.fg == got_fg && look.bg == got_bg && look.bold == got_bold &&
          look.reverse == got_reverse)
        continue;
      if (count++ < 4)
        found += "(" + std::to_string(column) + "," + std::to_string(row) + ") want " +
                 Describe(glyph, look.fg, look.bg, look.bold, look.reverse) + ", shows " +
                 Describe(got_glyph, got_fg, got_bg, got_bold, got_reverse) + "\n";
    }
  }
  if (count > 4) found += std::to_string(count - 4) + " more\n";
  if (cursor_row != 0) {
    const VTermPos at = e.CursorPosition();
    if (at.row != cursor_row - 1 || at.col != cursor_column - 1)
      found += "cursor at (" + std::to_string(at.col + 1) + "," + std::to_string(at.row + 1) +
               "), not (" + std::to_string(cursor_column) + "," + std::to_string(cursor_row) +
               ")\n";
  }
  if (check_visibility && e.CursorVisible() != (cursor_row != 0))
    found += cursor_row != 0 ? "cursor hidden\n" : "cursor shown\n";
  return found;
}

std::string UnknownSequences(const Emulator& e) {
  std::string found;
  for (const std::string& s : e.Unknown())
    if (kIgnoredSequences.count(s) == 0) found += s + "\n";
  return found;
}

// A screen to show, with the cursor: row 0 hides it.
struct Screen {
  std::vector<Cell> cells = std::vector<Cell>(kRows * kColumns);
  int cursor_column = 1;
  int cursor_row = 0;
  Cell& At(int column, int row) { return cells[(row - 1) * kColumns + column - 1]; }
  void Fill(int row, uint8_t attr, uint8_t ch = ' ') {
    for (int column = 1; column <= kColumns; ++column)
      At(column, row) = Cell{ch, attr};
  }
  void Write(int column, int row, uint8_t attr, const std::string& text) {
    for (size_t i = 0; i < text.size() && column + static_cast<int>(i) <= kColumns; ++i)
      At(column + static_cast<int>(i), row) = Cell{static_cast<uint8_t>(text[i]), attr};
  }
};

// A viewer's page: lines first to first + 23 of a text in 7 on 1 (each line telling its number,
// some of them long, with a few box-drawing characters), the status line in 0 on 7.
Screen Page(int first, const std::string& status = " Top=") {
  Screen s;
  for (int row = 1; row < kRows; ++row) {
    s.Fill(row, 0x17);
    const int line = first + row - 1;
    std::string text = "Line " + std::to_string(line) + " \xC4\xC4\xB3 of the text";
    if (line % 3 == 0) text += std::string(60, static_cast<char>('a' + line % 26));
    s.Write(1, row, 0x17, text);
  }
  s.Fill(kRows, 0x70);
  s.Write(1, kRows, 0x70, status + std::to_string(first));
  return s;
}

// The writer for an emulated terminal, the glyphs in UTF-8 as on a terminal of today.
bool SetUpWriter(ScreenWriter* writer, const TerminalStrings& strings, int rows, int columns) {
  static char utf8[256][5];
  const char* glyphs[256];
  for (int b = 0; b < 256; ++b) {
    utf8[b][platform::Cp437ToUtf8(static_cast<uint8_t>(b), utf8[b])] = 0;
    glyphs[b] = utf8[b];
  }
  const bool addressable = writer->Setup(strings, glyphs, Feed);
  writer->SetSize(rows, columns);
  return addressable;
}

// Draws before from a terminal that shows anything, then after; both must show as they are.
// The terminal as the writer gives it back: the cursor shown at the start of the last row, the
// colours and attributes the terminal's own, and no scroll region (a line feed on the last row
// moves the whole screen up). Empty when it is so.
std::string RestoreDifferences(Emulator& e, bool check_visibility) {
  std::string found;
  const VTermPos at = e.CursorPosition();
  if (at.row != e.rows() - 1 || at.col != 0)
    found += "cursor at (" + std::to_string(at.col + 1) + "," + std::to_string(at.row + 1) + ")\n";
  if (check_visibility && !e.CursorVisible()) found += "cursor hidden\n";
  // The second row's text, which a whole-screen scroll brings to the first.
  auto text_of = [&](int row) {
    std::u32string text;
    for (int column = 1; column <= e.columns(); ++column)
      text.push_back(e.CellAt(row, column).chars[0]);
    return text;
  };
  const std::u32string second_row = text_of(2);
  e.Feed("Z\r\n", 3);
  const VTermScreenCell z = e.CellAt(e.rows() - 1, 1);
  if (z.chars[0] != 'Z' || ColorIndex(z.fg, true) != -1 || ColorIndex(z.bg, false) != -1 ||
      z.attrs.bold != 0 || z.attrs.reverse != 0)
    found += "text after the end not in the terminal's own colours\n";
  if (text_of(1) != second_row) found += "the screen did not scroll whole\n";
  return found;
}

struct Outcome {
  std::string before_differences;
  std::string after_differences;
  std::string restore_differences;
  std::string unknown;
  size_t update_bytes = 0;
  bool addressable = true;
  int colors = 0;  // the colours the writer uses
};
// The cells are compared in the colours the writer uses, which are the description's unless it
// dropped them.
// hint: the scroll hint given before the second screen, if any.
Outcome Show(const TerminalStrings& strings, const Screen& before, const Screen& after,
             int rows = kRows, int columns = kColumns, int hint = ScreenWriter::kNoHint) {
  const bool visibility = strings.civis != nullptr && strings.cnorm != nullptr;
  Emulator e(rows, columns);
  if (!strings.bce) e.EraseInDefaultColours();
  emulator = &e;
  static ScreenWriter writer;
  Outcome run;
  run.addressable = SetUpWriter(&writer, strings, rows, columns);
  run.colors = writer.colors();
  if (!run.addressable) {
    emulator = nullptr;
    return run;
  }
  writer.Present(before.cells.data(), before.cursor_column, before.cursor_row);
  run.before_differences = Differences(e, before.cells.data(), run.colors, before.cursor_column,
                                       before.cursor_row, visibility);
  bytes_written = 0;
  writer.HintScroll(hint);
  writer.Present(after.cells.data(), after.cursor_column, after.cursor_row);
  run.update_bytes = bytes_written;
  run.after_differences = Differences(e, after.cells.data(), run.colors, after.cursor_column,
                                      after.cursor_row, visibility);
  writer.Restore();
  run.restore_differences = RestoreDifferences(e, visibility);
  run.unknown = UnknownSequences(e);
  emulator = nullptr;
  return run;
}
Outcome Show(const char* term, Without without, const Screen& before, const Screen& after,
             int rows = kRows, int columns = kColumns, int hint = ScreenWriter::kNoHint) {
  return Show(StringsOf(term, without), before, after, rows, columns, hint);
}

// --- The table of before and after screens.

struct ScreenCase {
  std::string name;
  Screen before;
  Screen after;
  Without without;
};

std::vector<ScreenCase> ScreenCases() {
  std::vector<ScreenCase> cases;
  for (int k = 1; k <= kRows - 1; ++k) {
    cases.push_back({"scroll up " + std::to_string(k), Page(100), Page(100 + k), {}});
    cases.push_back({"scroll down " + std::to_string(k), Page(100 + k), Page(100), {}});
  }
  for (int k : {1, 5, 24}) {
    cases.push_back({"without csr, scroll up " + std::to_string(k), Page(1), Page(1 + k), {true}});
    cases.push_back(
        {"without csr, scroll down " + std::to_string(k), Page(1 + k), Page(1), {true}});
    cases.push_back(
        {"without bce, scroll up " + std::to_string(k), Page(1), Page(1 + k), {false, true}});
    cases.push_back(
        {"without bce, scroll down " + std::to_string(k), Page(1 + k), Page(1), {false, true}});
    cases.push_back({"without colours, scroll up " + std::to_string(k),
                     Page(1),
                     Page(1 + k),
                     {false, false, true}});
  }
  {
    Screen after = Page(7, " Find : ");
    after.cursor_column = 9;
    after.cursor_row = kRows;
    cases.push_back({"a status-row change with the cursor on it", Page(7), after, {}});
  }
  {
    // Every attribute: the 16 foregrounds on the 16 backgrounds, each cell a letter.
    Screen after = Page(1);
    for (int bg = 0; bg < 16; ++bg)
      for (int fg = 0; fg < 16; ++fg)
        after.At(1 + fg + 16 * (bg % 4), 2 + bg / 4) =
            Cell{static_cast<uint8_t>('A' + fg), static_cast<uint8_t>(bg * 16 + fg)};
    cases.push_back({"every colour", Page(1), after, {}});
    cases.push_back({"every colour without colours", Page(1), after, {false, false, true}});
  }
  {
    // Yellow (14) on light red (12) and white on light blue: bright colours that an 8-colour
    // terminal shows as bold on the dark form.
    Screen after = Page(1);
    after.Fill(5, 0xCE, 'x');
    after.Fill(6, 0x9F, 0xDB);
    after.Write(1, 7, 0x8F, "white on dark grey");
    cases.push_back({"bright colours", Page(1), after, {}});
  }
  {
    // A window opened over the text: a double frame in 15 on 4, a shadow-less box.
    Screen after = Page(40);
    for (int row = 8; row <= 14; ++row)
      for (int column = 20; column <= 60; ++column)
        after.At(column, row) = Cell{' ', 0x4F};
    after.At(20, 8) = Cell{0xC9, 0x4F};
    after.At(60, 8) = Cell{0xBB, 0x4F};
    after.At(20, 14) = Cell{0xC8, 0x4F};
    after.At(60, 14) = Cell{0xBC, 0x4F};
    after.Write(30, 11, 0x4E, "Printer not ready");
    cases.push_back({"a window over the text", Page(40), after, {}});
    cases.push_back({"a window closed", after, Page(40), {}});
  }
  {
    // Text in the colours of its own background: monochrome shows it blank.
    Screen after = Page(1);
    after.Write(10, 3, 0x11, "hidden");
    after.Write(1, 24, 0x77, std::string(80, '#'));
    cases.push_back({"text in its background colour", Page(1), after, {}});
    cases.push_back({"the last column of every row",
                     Page(1),
                     [] {
                       Screen s = Page(1);
                       for (int row = 1; row <= kRows; ++row)
                         s.At(kColumns, row) = Cell{'|', static_cast<uint8_t>(0x1E + row % 2)};
                       return s;
                     }(),
                     {}});
  }
  return cases;
}

class EmulatedScreens : public ::testing::TestWithParam<const char*> {};

TEST_P(EmulatedScreens, EveryCaseShowsAsItsCells) {
  const char* term = GetParam();
  for (const ScreenCase& c : ScreenCases()) {
    SCOPED_TRACE(c.name);
    const Outcome run = Show(term, c.without, c.before, c.after);
    EXPECT_EQ(run.before_differences, "");
    EXPECT_EQ(run.after_differences, "");
    EXPECT_EQ(run.restore_differences, "");
    EXPECT_EQ(run.unknown, "");
  }
}

// Where the terminal scrolls, a shift of the text by a few rows costs fewer bytes than writing
// the changed cells (here few: the lines differ in their numbers and some long runs), and one
// row costs a fraction of it.
TEST_P(EmulatedScreens, ScrollingByAFewRowsUsesTheTerminalsScroll) {
  const char* term = GetParam();
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    const Outcome up = Show(term, {}, Page(100), Page(100 + k));
    const Outcome down = Show(term, {}, Page(100 + k), Page(100));
    const Outcome rewritten = Show(term, {true}, Page(100), Page(100 + k));
    EXPECT_LT(up.update_bytes, rewritten.update_bytes);
    EXPECT_LT(down.update_bytes, rewritten.update_bytes);
    if (k == 1) {
      EXPECT_LT(up.update_bytes * 4, rewritten.update_bytes);
    }
  }
}

// The viewer tells the writer how far its text moved. Where that is so, the writer takes the
// shift it was told without weighing the others, and writes exactly the bytes its search of
// every shift would have written: a line or a few, a page, a jump far away, in both directions,
// with and without a scroll region or bce.
TEST_P(EmulatedScreens, AHintThatFitsGivesTheBytesOfTheSearch) {
  const char* term = GetParam();
  struct Move {
    int from, to;
  };
  std::vector<Move> moves;
  for (int k : {1, 2, 5, 12, 23, 24, 25, 700})
    moves.insert(moves.end(), {{100, 100 + k}, {100 + k, 100}});
  moves.push_back({100, 100});
  for (const Without without : {Without{}, Without{true}, Without{false, true}}) {
    for (const Move& m : moves) {
      SCOPED_TRACE(std::to_string(m.from) + " to " + std::to_string(m.to) +
                   (without.csr ? " without csr" : "") + (without.bce ? " without bce" : ""));
      const Outcome searched = Show(term, without, Page(m.from), Page(m.to));
      const Outcome hinted =
          Show(term, without, Page(m.from), Page(m.to), kRows, kColumns, m.to - m.from);
      EXPECT_EQ(hinted.after_differences, "");
      EXPECT_EQ(hinted.unknown, "");
      EXPECT_EQ(hinted.update_bytes, searched.update_bytes);
    }
  }
}

// A hint is checked against what the terminal shows: a window over the text, a shift other than
// the one told, rows that changed besides the shift. Each screen still shows as its cells, and
// where the hint's rows are not on the terminal the search of every shift decides, as without it.
TEST_P(EmulatedScreens, AHintThatDoesNotFitIsPassedOver) {
  const char* term = GetParam();
  std::vector<ScreenCase> cases = ScreenCases();
  {
    Screen changed = Page(101);
    changed.Write(10, 7, 0x4E, "a row that changed besides the shift");
    cases.push_back({"a shift and a changed row", Page(100), changed, {}});
  }
  for (const ScreenCase& c : cases) {
    for (const int hint : {1, -3, 7, 24}) {
      SCOPED_TRACE(c.name + ", hint " + std::to_string(hint));
      const Outcome searched = Show(term, c.without, c.before, c.after);
      const Outcome hinted = Show(term, c.without, c.before, c.after, kRows, kColumns, hint);
      EXPECT_EQ(hinted.after_differences, "");
      EXPECT_EQ(hinted.restore_differences, "");
      EXPECT_EQ(hinted.unknown, "");
      const bool right = c.name == "scroll up " + std::to_string(hint) ||
                         c.name == "scroll down " + std::to_string(-hint);
      // A move of a page keeps no row that could be checked: it is taken as told.
      if (hint != 24 && !right) {
        EXPECT_EQ(hinted.update_bytes, searched.update_bytes);
      }
    }
  }
}

// --- Seeded random screens: pages, scrolls, windows, changed cells, whole new screens.

// The bytes a random cell takes: printable ASCII, box drawing, blocks, arrows, accents.
constexpr uint8_t kGlyphs[] = {' ',  ' ',  ' ',  'a',  'Z',  '0',  '.',  '#',  '~',  24,
                               25,   16,   17,   0xB0, 0xB1, 0xB2, 0xDB, 0xC4, 0xB3, 0xDA,
                               0xBF, 0xC9, 0xCD, 0xBA, 0x82, 0x90, 0xE1, 0xFB, 0xFE};

class RandomScreens {
 public:
  explicit RandomScreens(uint32_t seed) : random_(seed) {}

  int Number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  uint8_t Attr() {
    // Mostly the viewer's few colours, sometimes any of the 256.
    static constexpr uint8_t kCommon[] = {0x17, 0x70, 0x4E, 0x1F, 0x07, 0x30};
    if (Number(0, 3) > 0) return kCommon[Number(0, sizeof kCommon - 1)];
    return static_cast<uint8_t>(Number(0, 255));
  }
  Cell AnyCell() { return Cell{kGlyphs[Number(0, sizeof kGlyphs - 1)], Attr()}; }

  Screen Fresh() {
    Screen s;
    for (Cell& c : s.cells)
      c = AnyCell();
    for (int row = 1; row <= kRows; ++row)
      if (Number(0, 2) == 0) s.Fill(row, Attr());  // blank rows, as text pages have
    Cursor(&s);
    return s;
  }

  Screen Next(const Screen& before) {
    Screen s = before;
    switch (Number(0, 5)) {
      case 0:
        return Fresh();
      case 1:
      case 2: {  // the text rows shifted, new rows coming in
        const int k = Number(1, kRows - 1) * (Number(0, 1) == 0 ? 1 : -1);
        for (int row = 1; row < kRows; ++row) {
          const int from = row + k;
          for (int column = 1; column <= kColumns; ++column)
            s.At(column, row) = from >= 1 && from < kRows
                                    ? before.cells[(from - 1) * kColumns + column - 1]
                                    : Cell{' ', 0x17};
          if (from < 1 || from >= kRows) s.Write(1, row, 0x17, "new " + std::to_string(row));
        }
        if (Number(0, 1) == 0) s.Write(1, kRows, Attr(), "status " + std::to_string(k));
        break;
      }
      case 3: {  // a window
        const int left = Number(1, 70), top = Number(1, 20);
        const int right = Number(left, 80), bottom = Number(top, 25);
        const uint8_t attr = Attr();
        for (int row = top; row <= bottom; ++row)
          for (int column = left; column <= right; ++column)
            s.At(column, row) = Cell{' ', attr};
        s.At(left, top) = Cell{0xC9, attr};
        break;
      }
      default: {  // a few cells
        for (int n = Number(1, 40); n > 0; --n)
          s.At(Number(1, kColumns), Number(1, kRows)) = AnyCell();
        break;
      }
    }
    Cursor(&s);
    return s;
  }

 private:
  void Cursor(Screen* s) {
    s->cursor_row = Number(0, 1) == 0 ? 0 : Number(1, kRows);
    s->cursor_column = Number(1, kColumns);
  }
  std::mt19937 random_;
};

// Runs of ten updates, each from what the one before left, on the terminal as it is described
// and without its scroll region, bce or colours, at 80 x 25 and on a larger terminal.
TEST_P(EmulatedScreens, SeededRandomScreensShowAsTheirCells) {
  const char* term = GetParam();
  constexpr int kRuns = 250;
  constexpr int kUpdates = 10;
  for (int run = 0; run < kRuns; ++run) {
    RandomScreens random(static_cast<uint32_t>(run * 7919 + 17));
    const Without without = {run % 4 == 1, run % 4 == 2, run % 4 == 3};
    // Every fifth run on a terminal wider, taller, or both.
    constexpr int kLarger[3][2] = {{kRows, 100}, {30, kColumns}, {30, 100}};
    const bool large = run % 5 == 4;
    const int rows = large ? kLarger[run / 5 % 3][0] : kRows;
    const int columns = large ? kLarger[run / 5 % 3][1] : kColumns;
    const TerminalStrings strings = StringsOf(term, without);
    const bool visibility = strings.civis != nullptr && strings.cnorm != nullptr;
    Emulator e(rows, columns);
    if (!strings.bce) e.EraseInDefaultColours();
    emulator = &e;
    static ScreenWriter writer;
    SetUpWriter(&writer, strings, rows, columns);
    Screen screen = random.Fresh();
    for (int update = 0; update < kUpdates; ++update) {
      writer.Present(screen.cells.data(), screen.cursor_column, screen.cursor_row);
      const std::string differences =
          Differences(e, screen.cells.data(), strings.colors, screen.cursor_column,
                      screen.cursor_row, visibility);
      ASSERT_EQ(differences, "") << "run " << run << ", update " << update;
      screen = random.Next(screen);
    }
    writer.Restore();
    ASSERT_EQ(RestoreDifferences(e, visibility), "") << "run " << run;
    ASSERT_EQ(UnknownSequences(e), "") << "run " << run;
    emulator = nullptr;
  }
}

// A terminal too small for the screen shows the notice centred on what it has; made large
// enough again, it shows the whole screen.
TEST_P(EmulatedScreens, TheSizeNoticeAndTheScreenAfterIt) {
  const TerminalStrings strings = StringsOf(GetParam(), {});
  Emulator e(20, 60);
  if (!strings.bce) e.EraseInDefaultColours();
  emulator = &e;
  static ScreenWriter writer;
  SetUpWriter(&writer, strings, kRows, kColumns);
  const Screen page = Page(3);
  writer.Present(page.cells.data(), 1, 0);
  writer.SetSize(20, 60);
  const char* notice[] = {"Please make the terminal", "at least 80 x 25", "(now 60 x 20)"};
  writer.Notice(notice, 3);
  for (int row = 1; row <= 20; ++row) {
    SCOPED_TRACE(row);
    // The middle line on row 11, the lower middle row of 20; each text from column
    // (60 - length) / 2 + 1.
    const int i = row - 10;
    const std::string want =
        i >= 0 && i < 3 ? std::string((60 - std::strlen(notice[i])) / 2, ' ') + notice[i] : "";
    EXPECT_EQ(e.RowText(row), want);
  }
  e.Resize(kRows, kColumns);
  writer.SetSize(kRows, kColumns);
  writer.Present(page.cells.data(), 1, 0);
  EXPECT_EQ(Differences(e, page.cells.data(), strings.colors, 1, 0, false), "");
  writer.Restore();
  EXPECT_EQ(UnknownSequences(e), "");
  emulator = nullptr;
}

// A terminal of 24 rows shows a screen laid out for them: rows 1 to 24 of the cells, page after
// page, and never the 25th row, which such a screen does not use.
TEST_P(EmulatedScreens, ATerminalOf24RowsShowsTheFirst24Rows) {
  const TerminalStrings strings = StringsOf(GetParam(), {});
  Emulator e(kRows - 1, kColumns);
  if (!strings.bce) e.EraseInDefaultColours();
  emulator = &e;
  static ScreenWriter writer;
  SetUpWriter(&writer, strings, kRows - 1, kColumns);
  for (int first : {1, 2, 24, 23, 78}) {
    SCOPED_TRACE(first);
    Screen page = Page(first);
    // The page of 23 lines: the status line moves up to row 24; row 25 holds what must not show.
    page.Fill(kRows - 1, 0x70);
    page.Write(1, kRows - 1, 0x70, " Top=" + std::to_string(first));
    page.Fill(kRows, 0x4E, 'X');
    writer.Present(page.cells.data(), 1, 0);
    EXPECT_EQ(Differences(e, page.cells.data(), strings.colors, 1, 0, false), "");
  }
  writer.Restore();
  EXPECT_EQ(UnknownSequences(e), "");
  emulator = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Terminals, EmulatedScreens, ::testing::ValuesIn(kTerminalTypes),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return test_support::CaseName(param.index, param.param);
                         });

// --- Descriptions anyone can write: capabilities that do not expand (their text passes the
// interpreter's buffer) or expand too long for their use. Each is compiled by tic into a folder
// of its own and loaded from there; the writer must do without it and still show every screen.

// An ANSI terminal with 8 colours, every capability the writer uses in its plainest form.
const std::vector<std::pair<std::string, std::string>> kPlainCapabilities = {
    {"clear", "\\E[H\\E[2J"},
    {"cup", "\\E[%i%p1%d;%p2%dH"},
    {"csr", "\\E[%i%p1%d;%p2%dr"},
    {"ind", "\\n"},
    {"ri", "\\EM"},
    {"indn", "\\E[%p1%dS"},
    {"rin", "\\E[%p1%dT"},
    {"el", "\\E[K"},
    {"ech", "\\E[%p1%dX"},
    {"cuf", "\\E[%p1%dC"},
    {"cuu1", "\\E[A"},
    {"sgr0", "\\E[m"},
    {"bold", "\\E[1m"},
    {"rev", "\\E[7m"},
    {"setaf", "\\E[3%p1%dm"},
    {"setab", "\\E[4%p1%dm"},
    {"civis", "\\E[?25l"},
    {"cnorm", "\\E[?25h"},
};

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += text;
  return out;
}

struct HostileCase {
  const char* name;
  const char* capability;
  std::string value;
  bool addressable;
  int colors;  // the colours the writer keeps
};

std::vector<HostileCase> HostileCases() {
  // 21 numbers of 99 digits: past the 2048 bytes of the expansion.
  const std::string past_buffer = Repeated("%p1%99d", 21);
  return {
      {"setaf past the buffer", "setaf", "\\E[3%p1%dm" + past_buffer, true, 0},
      {"setab past the buffer", "setab", "\\E[4%p1%dm" + past_buffer, true, 0},
      {"setaf too long for a colour change", "setaf", "\\E[3%p1%dm%p1%40d", true, 0},
      {"indn past the buffer", "indn", "\\E[%p1%dS" + past_buffer, true, 8},
      {"rin past the buffer", "rin", "\\E[%p1%dT" + past_buffer, true, 8},
      {"indn with a padding that never ends", "indn", "\\E[%p1%dS$<" + std::string(2100, '9'), true,
       8},
      {"csr past the buffer", "csr", "\\E[%i%p1%d;%p2%dr" + past_buffer, true, 8},
      {"ech past the buffer", "ech", "\\E[%p1%dX" + past_buffer, true, 8},
      {"cuf of 64 bytes and more", "cuf", "\\E[%p1%dC%p1%60d", true, 8},
      {"cup of 64 bytes and more", "cup", "\\E[%i%p1%d;%p2%dH%p1%60d", false, 8},
      {"cup too long on the lower rows", "cup", "%?%p1%{20}%>%t%p1%70d%;\\E[%i%p1%d;%p2%dH", false,
       8},
      {"cup past the buffer", "cup", "\\E[%i%p1%d;%p2%dH" + past_buffer, false, 8},
  };
}

// The description with one capability replaced, compiled into folder; false where tic is missing.
bool CompileHostile(const std::string& folder, const std::string& name, const HostileCase& c) {
  std::string source =
      name + "|a hostile terminal,\n\tam, bce, xenl, colors#8, cols#80, lines#25,\n";
  for (const auto& [capability, value] : kPlainCapabilities)
    source += "\t" + capability + "=" + (capability == c.capability ? c.value : value) + ",\n";
  const std::string path = folder + "/" + name + ".src";
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  std::fputs(source.c_str(), f);
  std::fclose(f);
  const std::string command = "tic -o '" + folder + "' '" + path + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(HostileDescriptions, AnUnusableCapabilityIsDoneWithout) {
  if (std::system("command -v tic >/dev/null 2>&1") != 0) GTEST_SKIP() << "tic is not installed";
  char pattern[] = "/tmp/hostile-terminfo.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  std::vector<ScreenCase> screens;
  for (const ScreenCase& s : ScreenCases())
    if (s.name == "scroll up 1" || s.name == "scroll up 5" || s.name == "scroll down 3" ||
        s.name == "scroll up 24" || s.name == "every colour" || s.name == "a window over the text")
      screens.push_back(s);
  ASSERT_EQ(screens.size(), 6u);
  int n = 0;
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    const std::string name = "selfdoc-hostile-" + std::to_string(n++);
    ASSERT_TRUE(CompileHostile(folder, name, c));
    const char* folders[] = {folder.c_str()};
    ASSERT_TRUE(platform::terminal::LoadTerminfoIn(name.c_str(), folders, 1));
    ASSERT_STRNE(platform::terminal::TerminfoSource(), "built-in");
    const TerminalStrings strings = platform::terminal::ReadTerminalStrings();
    for (const ScreenCase& s : screens) {
      SCOPED_TRACE(s.name);
      const Outcome run = Show(strings, s.before, s.after);
      ASSERT_EQ(run.addressable, c.addressable);
      if (!c.addressable) break;
      EXPECT_EQ(run.colors, c.colors);
      EXPECT_EQ(run.before_differences, "");
      EXPECT_EQ(run.after_differences, "");
      EXPECT_EQ(run.restore_differences, "");
      EXPECT_EQ(run.unknown, "");
    }
  }
  std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
