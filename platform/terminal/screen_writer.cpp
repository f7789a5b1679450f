// platform/terminal/screen_writer.cpp - the terminal update: cells diffed against what the
// terminal shows, the text rows scrolled by the terminal when that is shorter.
#include "platform/terminal/screen_writer.hpp"

#include <cstdint>
#include <cstring>

#include "platform/terminal/colors.hpp"
#include "platform/terminal/terminfo.hpp"

namespace platform::terminal {

namespace {

// The rows that scroll: all but the status row.
constexpr int kTextRows = kRows - 1;

// The estimated bytes by which the ways of an update are compared.
// A cursor move ("ESC [ 12 ; 1 H" and the like); a shorter run of unchanged cells is written
// over instead.
constexpr int kMoveCost = 6;
// CR LF, which mostly takes the cursor to the start of the next row.
constexpr int kNewlineCost = 2;
// A cell written: most glyphs are one byte.
constexpr int kCellCost = 1;
// el, the erase of a row's trailing blanks.
constexpr int kEraseCost = 3;
// Added to what a scroll costs, so that it is taken only where it saves more than the estimate
// of the rows can be off by.
constexpr int kScrollMargin = 2;

const char* Expand(const char* capability, int a, int b = 0) {
  return TerminfoExpand(capability, a, b);
}

// The look of the rows a scroll brings in, where erasing takes the colour: the one of the text
// rows' last cell, set for the scroll.
uint8_t IncomingAttr(const Cell* cells) {
  return cells[kTextRows * kColumns - 1].attr;
}

// The parameters of a plain "ESC [ params m", or null when the string is anything else.
// head gets the length of what comes before it (xterm's sgr0 selects a character set first).
const char* SgrParams(const char* text, size_t* length, size_t* head) {
  const size_t n = std::strlen(text);
  if (n < 3 || text[n - 1] != 'm') return nullptr;
  size_t at = n - 1;
  while (at > 0 && ((text[at - 1] >= '0' && text[at - 1] <= '9') || text[at - 1] == ';'))
    --at;
  if (at < 2 || text[at - 1] != '[' || text[at - 2] != '\x1b') return nullptr;
  *head = at - 2;
  *length = n - 1 - at;
  return text + at;
}

// Collects attribute changes and writes the plain ones as one sequence.
class SgrBuilder {
 public:
  void Add(const char* text, bool keep_head) {
    size_t length = 0;
    size_t head = 0;
    const char* params = SgrParams(text, &length, &head);
    if (params == nullptr) {
      Raw(text, std::strlen(text));
      return;
    }
    if (keep_head) Raw(text, head);
    if (length == 0) {
      params = "0";
      length = 1;
    }
    if (params_length_ + length + 1 > sizeof params_) return;
    if (params_length_ > 0) params_[params_length_++] = ';';
    std::memcpy(params_ + params_length_, params, length);
    params_length_ += length;
  }
  size_t Finish(char* out, size_t capacity) {
    size_t n = raw_length_;
    std::memcpy(out, raw_, raw_length_);
    if (params_length_ > 0 && n + params_length_ + 3 <= capacity) {
      out[n++] = '\x1b';
      out[n++] = '[';
      std::memcpy(out + n, params_, params_length_);
      n += params_length_;
      out[n++] = 'm';
    }
    return n;
  }

 private:
  void Raw(const char* text, size_t length) {
    if (raw_length_ + length > sizeof raw_) return;
    std::memcpy(raw_ + raw_length_, text, length);
    raw_length_ += length;
  }
  char raw_[128];
  size_t raw_length_ = 0;
  char params_[64];
  size_t params_length_ = 0;
};

}  // namespace

TerminalStrings ReadTerminalStrings() {
  TerminalStrings t;
  t.cup = TerminfoString("cup");
  t.home = TerminfoString("home");
  t.csr = TerminfoString("csr");
  t.ind = TerminfoString("ind");
  t.ri = TerminfoString("ri");
  t.indn = TerminfoString("indn");
  t.rin = TerminfoString("rin");
  t.el = TerminfoString("el");
  t.ech = TerminfoString("ech");
  t.cuf = TerminfoString("cuf");
  t.cuu1 = TerminfoString("cuu1");
  t.clear = TerminfoString("clear");
  t.sgr0 = TerminfoString("sgr0");
  t.setaf = TerminfoString("setaf");
  t.setab = TerminfoString("setab");
  t.bold = TerminfoString("bold");
  t.rev = TerminfoString("rev");
  t.civis = TerminfoString("civis");
  t.cnorm = TerminfoString("cnorm");
  const int colors = TerminfoNumber("colors");
  t.colors = t.setaf != nullptr && t.setab != nullptr && colors > 0 ? colors : 0;
  t.bce = TerminfoFlag("bce");
  t.auto_margins = TerminfoFlag("am");
  t.eats_newline = TerminfoFlag("xenl");
  return t;
}

void ScreenWriter::Setup(const TerminalStrings& strings, const char* const glyphs[256], Sink sink) {
  s_ = strings;
  sink_ = sink;
  for (int b = 0; b < 256; ++b) {
    size_t n = std::strlen(glyphs[b]);
    if (n == 0 || n > 4) {
      glyph_[b][0] = '?';
      n = 1;
    } else {
      std::memcpy(glyph_[b], glyphs[b], n);
    }
    glyph_length_[b] = static_cast<uint8_t>(n);
  }
  Forget();
}

void ScreenWriter::SetSize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
}

void ScreenWriter::Forget() {
  known_ = false;
  cursor_row_ = 0;
  cursor_column_ = 0;
  look_.valid = false;
  region_ = Region::kUnknown;
  cursor_visible_ = -1;
}

void ScreenWriter::Put(const char* bytes, size_t length) {
  if (length > sizeof out_ - out_length_) Flush();
  if (length > sizeof out_) {
    sink_(bytes, length);
    return;
  }
  std::memcpy(out_ + out_length_, bytes, length);
  out_length_ += length;
}

void ScreenWriter::Put(const char* text) {
  if (text != nullptr) Put(text, std::strlen(text));
}

void ScreenWriter::Flush() {
  if (out_length_ > 0 && sink_ != nullptr) sink_(out_, out_length_);
  out_length_ = 0;
}

// The shortest way from where the cursor is to (row, column), written to out (0: none known).
size_t ScreenWriter::MoveCost(int row, int column, char* out) const {
  size_t best = 0;
  auto offer = [&](const char* a, const char* b) {
    if (a == nullptr) return;
    const size_t na = std::strlen(a);
    const size_t nb = b != nullptr ? std::strlen(b) : 0;
    if (na + nb >= 64 || (best != 0 && na + nb >= best)) return;
    std::memcpy(out, a, na);
    if (nb > 0) std::memcpy(out + na, b, nb);
    best = na + nb;
  };
  offer(Expand(s_.cup, row - 1, column - 1), nullptr);
  if (row == 1 && column == 1) offer(s_.home, nullptr);
  if (cursor_row_ == 0) return best;
  // A line feed below the last row of a scroll region would scroll it instead.
  const bool may_feed =
      cursor_row_ < rows_ && !(cursor_row_ == kTextRows && region_ != Region::kFull);
  if (row == cursor_row_) {
    if (column == 1) offer("\r", nullptr);
    if (cursor_column_ != 0 && column > cursor_column_)
      offer(Expand(s_.cuf, column - cursor_column_), nullptr);
  } else if (row == cursor_row_ + 1 && may_feed) {
    if (column == 1) offer("\r\n", nullptr);
    if (column == cursor_column_) offer("\n", nullptr);
  } else if (row == cursor_row_ - 1 && column == 1 && s_.cuu1 != nullptr) {
    offer("\r", s_.cuu1);
  }
  return best;
}

void ScreenWriter::MoveTo(int row, int column) {
  if (cursor_row_ == row && cursor_column_ == column) return;
  char move[64];
  const size_t n = MoveCost(row, column, move);
  Put(move, n);
  cursor_row_ = row;
  cursor_column_ = column;
}

void ScreenWriter::SetLook(uint8_t attr) {
  const CellLook want = LookOf(attr, s_.colors);
  const bool fg_bg_only = look_.valid && look_.bold == want.bold && look_.reverse == want.reverse;
  if (fg_bg_only && look_.fg == want.fg && look_.bg == want.bg) {
    look_attr_ = attr;
    return;
  }
  SgrBuilder sgr;
  const bool reset = !fg_bg_only;
  if (reset && s_.sgr0 != nullptr) sgr.Add(s_.sgr0, !look_.valid);
  if (reset && want.bold && s_.bold != nullptr) sgr.Add(s_.bold, true);
  if (reset && want.reverse && s_.rev != nullptr) sgr.Add(s_.rev, true);
  if (want.fg >= 0 && (reset || look_.fg != want.fg)) sgr.Add(Expand(s_.setaf, want.fg), true);
  if (want.bg >= 0 && (reset || look_.bg != want.bg)) sgr.Add(Expand(s_.setab, want.bg), true);
  char text[192];
  Put(text, sgr.Finish(text, sizeof text));
  look_.valid = true;
  look_attr_ = attr;
  look_.fg = want.fg;
  look_.bg = want.bg;
  look_.bold = want.bold;
  look_.reverse = want.reverse;
}

void ScreenWriter::WriteCell(int row, int column, const Cell& cell) {
  MoveTo(row, column);
  SetLook(cell.attr);
  if (LookOf(cell.attr, s_.colors).hidden)
    Put(" ", 1);
  else
    Put(glyph_[cell.ch], glyph_length_[cell.ch]);
  shown_[row - 1][column - 1] = Shown{cell.ch, cell.attr};
  // At the last column the terminal decides where the cursor is.
  cursor_column_ = column < columns_ ? column + 1 : 0;
  if (cursor_column_ == 0 && s_.auto_margins && !s_.eats_newline) cursor_row_ = 0;
}

void ScreenWriter::WriteRow(int row, const Cell* cells) {
  Shown* shown = shown_[row - 1];
  int first = 0;
  while (first < kColumns && Same(cells[first], shown[first]))
    ++first;
  if (first == kColumns) return;
  // A terminal that wraps at once would scroll after the last cell of a bottom row.
  int end = kColumns;
  const bool bottom = row == rows_ || (row == kTextRows && region_ != Region::kFull);
  if (columns_ == kColumns && s_.auto_margins && !s_.eats_newline && bottom) end = kColumns - 1;
  // Trailing blanks of one colour are erased in one go where erasing takes the colour.
  int blanks = end;
  while (blanks > 0 && cells[blanks - 1].ch == ' ' && cells[blanks - 1].attr == cells[end - 1].attr)
    --blanks;
  const char* erase = nullptr;
  if (s_.bce && end == kColumns && blanks < end) {
    if (columns_ == kColumns && s_.el != nullptr) erase = s_.el;
    if (erase == nullptr) erase = Expand(s_.ech, kColumns - blanks);
  }
  bool erase_needed = false;
  if (erase != nullptr) {
    for (int c = blanks; c < end; ++c)
      erase_needed |= !Same(cells[c], shown[c]);
    if (!erase_needed || static_cast<int>(std::strlen(erase)) >= end - blanks) {
      erase = nullptr;
      erase_needed = false;
    }
  }
  const int last = erase != nullptr ? blanks : end;
  for (int c = first; c < last; ++c) {
    if (Same(cells[c], shown[c])) continue;
    RewriteGap(row, cells, c);
    WriteCell(row, c + 1, cells[c]);
  }
  if (erase != nullptr) {
    RewriteGap(row, cells, blanks);
    MoveTo(row, blanks + 1);
    SetLook(cells[blanks].attr);
    // Expanded again: a move above may have used the expansion buffer.
    if (erase != s_.el) erase = Expand(s_.ech, kColumns - blanks);
    Put(erase);
    for (int c = blanks; c < kColumns; ++c)
      shown[c] = Shown{' ', cells[c].attr};
  }
}

// Before the cell at index column is written: unchanged cells between the cursor (or the start
// of the row, reached by a carriage return) and it are written over when that is shorter
// than moving the cursor past them.
void ScreenWriter::RewriteGap(int row, const Cell* cells, int column) {
  if (cursor_row_ == row && cursor_column_ == column + 1) return;
  const uint8_t attr = cells[column].attr;
  auto plain = [&](int from) {
    for (int g = from; g < column; ++g)
      if (cells[g].attr != attr || glyph_length_[cells[g].ch] != 1) return false;
    return true;
  };
  char move[64];
  const size_t direct = MoveCost(row, column + 1, move);
  int from = -1;
  if (cursor_row_ == row && cursor_column_ != 0 && cursor_column_ - 1 < column &&
      static_cast<size_t>(column - (cursor_column_ - 1)) < direct && plain(cursor_column_ - 1))
    from = cursor_column_ - 1;
  if (from < 0 && column > 0 && plain(0)) {
    const size_t to_start = MoveCost(row, 1, move);
    if (to_start != 0 && to_start + static_cast<size_t>(column) < direct) from = 0;
  }
  for (int g = from; g >= 0 && g < column; ++g)
    WriteCell(row, g + 1, cells[g]);
}

bool ScreenWriter::CanErase() const {
  return s_.bce && ((columns_ == kColumns && s_.el != nullptr) || s_.ech != nullptr);
}

void ScreenWriter::SetTextRegion() {
  if (region_ == Region::kText) return;
  Put(Expand(s_.csr, 0, kTextRows - 1));
  region_ = Region::kText;
  region_changed_ = true;
  // Setting the region moves the cursor on some terminals, to the home position on others.
  cursor_row_ = 0;
  cursor_column_ = 0;
}

void ScreenWriter::ResetRegion() {
  if (s_.csr == nullptr || !region_changed_) return;
  Put(Expand(s_.csr, 0, rows_ - 1));
  region_ = Region::kFull;
  region_changed_ = false;
  cursor_row_ = 0;
  cursor_column_ = 0;
}

// About the bytes that bring the shown row to the cells: the changed cells and a move for
// each run of them.
int ScreenWriter::RowCost(const Cell* cells, const Shown* shown) const {
  int cost = 0;
  int unchanged = kMoveCost;
  int end = kColumns;
  if (CanErase()) {
    while (end > 0 && cells[end - 1].ch == ' ' && cells[end - 1].attr == cells[kColumns - 1].attr)
      --end;
    for (int c = end; c < kColumns; ++c)
      if (shown == nullptr || !Same(cells[c], shown[c])) {
        cost += kEraseCost;
        break;
      }
  }
  bool first_run = true;
  for (int c = 0; c < end; ++c) {
    if (shown != nullptr && Same(cells[c], shown[c])) {
      ++unchanged;
      continue;
    }
    // A row is mostly reached from the one above by CR LF, the cells before it written over.
    if (first_run && c < kMoveCost - kNewlineCost)
      cost += kNewlineCost + c * kCellCost + kCellCost;
    else
      cost += (unchanged >= kMoveCost ? kMoveCost : unchanged * kCellCost) + kCellCost;
    first_run = false;
    unchanged = 0;
  }
  return cost;
}

// Scrolls the text rows when the cells are what the terminal shows moved up or down by some
// rows (all of them: the rows are then blank) and that costs fewer bytes than writing them;
// true when it scrolled.
bool ScreenWriter::TryScroll(const Cell* cells) {
  const int shift = ChooseScroll(cells);
  if (shift == 0) return false;
  ApplyScroll(shift, IncomingAttr(cells));
  return true;
}

// The shift of the text rows (up when positive) that brings the terminal nearest to the cells
// for the fewest bytes, or 0 where writing the changed cells costs least.
int ScreenWriter::ChooseScroll(const Cell* cells) const {
  if (s_.csr == nullptr || s_.cup == nullptr || rows_ < kRows) return 0;
  // Where erasing takes the colour, the rows that come in are blanks in the incoming look.
  // Elsewhere nothing is known of them.
  Shown blank[kColumns];
  for (Shown& b : blank)
    b = Shown{' ', IncomingAttr(cells)};
  const Shown* incoming = s_.bce ? blank : nullptr;
  int best_cost = 0;
  for (int r = 1; r <= kTextRows; ++r)
    best_cost += RowCost(cells + (r - 1) * kColumns, shown_[r - 1]);
  int best_shift = 0;
  for (int shift = -kTextRows; shift <= kTextRows; ++shift) {
    if (shift == 0 || StepBytes(shift) == SIZE_MAX || !RowsMoved(cells, shift)) continue;
    const int cost = ScrollCost(cells, shift, incoming, best_cost);
    if (cost < best_cost) {
      best_cost = cost;
      best_shift = shift;
    }
  }
  return best_shift;
}

// The bytes of the terminal's scroll by shift rows: single steps, or one "so many" string where
// that is shorter; SIZE_MAX where the terminal cannot scroll that way.
size_t ScreenWriter::StepBytes(int shift) const {
  const char* step = shift > 0 ? s_.ind : s_.ri;
  const char* many = shift > 0 ? s_.indn : s_.rin;
  const int k = shift > 0 ? shift : -shift;
  size_t bytes = step != nullptr ? std::strlen(step) * static_cast<size_t>(k) : SIZE_MAX;
  if (many != nullptr && std::strlen(Expand(many, k)) < bytes) bytes = std::strlen(Expand(many, k));
  return bytes;
}

// A scroll is worth costing only when some row the terminal shows comes to lie where the cells
// want it, or when every row is new.
bool ScreenWriter::RowsMoved(const Cell* cells, int shift) const {
  if (shift == kTextRows || shift == -kTextRows) return true;
  for (int r = 1; r <= kTextRows; ++r) {
    const int from = r + shift;
    if (from >= 1 && from <= kTextRows && RowShows(cells + (r - 1) * kColumns, shown_[from - 1]))
      return true;
  }
  return false;
}

bool ScreenWriter::RowShows(const Cell* cells, const Shown* shown) const {
  for (int i = 0; i < kColumns; ++i)
    if (!Same(cells[i], shown[i])) return false;
  return true;
}

// The estimated bytes of scrolling by shift and then writing what still differs; the rows are
// counted only while the sum stays under limit.
int ScreenWriter::ScrollCost(const Cell* cells, int shift, const Shown* incoming, int limit) const {
  int cost = static_cast<int>(StepBytes(shift)) + kMoveCost + kScrollMargin;
  if (region_ != Region::kText) cost += static_cast<int>(std::strlen(s_.csr)) + kMoveCost;
  for (int r = 1; r <= kTextRows && cost < limit; ++r) {
    const int from = r + shift;
    cost += RowCost(cells + (r - 1) * kColumns,
                    from >= 1 && from <= kTextRows ? shown_[from - 1] : incoming);
  }
  return cost;
}

// The scroll itself, from the region's bottom row up or its top row down, and what the terminal
// shows afterwards.
void ScreenWriter::ApplyScroll(int shift, uint8_t blank_attr) {
  const int k = shift > 0 ? shift : -shift;
  const char* step = shift > 0 ? s_.ind : s_.ri;
  const char* many = shift > 0 ? s_.indn : s_.rin;
  SetTextRegion();
  MoveTo(shift > 0 ? kTextRows : 1, 1);
  if (s_.bce) SetLook(blank_attr);
  const size_t one_by_one = step != nullptr ? std::strlen(step) * static_cast<size_t>(k) : SIZE_MAX;
  if (many != nullptr && std::strlen(Expand(many, k)) < one_by_one) {
    Put(Expand(many, k));
  } else {
    for (int i = 0; i < k; ++i)
      Put(step);
  }
  const Shown fresh = s_.bce ? Shown{' ', blank_attr} : Shown{};
  if (shift > 0) {
    std::memmove(shown_[0], shown_[k], sizeof(Shown) * kColumns * (kTextRows - k));
    for (int r = kTextRows - k; r < kTextRows; ++r)
      for (Shown& s : shown_[r])
        s = fresh;
  } else {
    std::memmove(shown_[k], shown_[0], sizeof(Shown) * kColumns * (kTextRows - k));
    for (int r = 0; r < k; ++r)
      for (Shown& s : shown_[r])
        s = fresh;
  }
}

void ScreenWriter::Clear() {
  SetLook(0x07);
  if (s_.clear != nullptr) {
    Put(s_.clear);
    // Clearing the screen leaves the cursor at the top left.
    cursor_row_ = 1;
    cursor_column_ = 1;
  }
  for (auto& row : shown_)
    for (Shown& s : row)
      s = Shown{};
}

void ScreenWriter::ShowCursor(bool visible) {
  if (cursor_visible_ == (visible ? 1 : 0)) return;
  Put(visible ? s_.cnorm : s_.civis);
  cursor_visible_ = visible ? 1 : 0;
}

void ScreenWriter::Present(const Cell* cells, int cursor_column, int cursor_row) {
  if (!known_) {
    // A terminal left in a scroll region (by a stop, or another program) must not keep it.
    // The text rows are made the scroll region now, so that a scroll costs only its steps.
    region_ = Region::kUnknown;
    if (s_.csr != nullptr && rows_ >= kRows && (s_.ind != nullptr || s_.ri != nullptr)) {
      SetTextRegion();
    } else {
      region_changed_ = true;
      ResetRegion();
    }
    Clear();
    known_ = true;
  } else {
    TryScroll(cells);
  }
  const bool visible = cursor_row != 0;
  if (!visible) ShowCursor(false);
  for (int r = 1; r <= kRows; ++r)
    WriteRow(r, cells + (r - 1) * kColumns);
  if (visible) {
    MoveTo(cursor_row, cursor_column);
    ShowCursor(true);
  }
  Flush();
}

void ScreenWriter::Notice(const char* const notice[], int count) {
  ResetRegion();
  look_.valid = false;
  if (s_.sgr0 != nullptr) Put(s_.sgr0);
  if (s_.clear != nullptr) Put(s_.clear);
  const int top = rows_ / 2 - 1;
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(std::strlen(notice[i]));
    int left = (columns_ - length) / 2;
    if (left < 0) left = 0;
    if (top + i < 0 || top + i >= rows_) continue;
    Put(Expand(s_.cup, top + i, left));
    Put(notice[i], static_cast<size_t>(length < columns_ - left ? length : columns_ - left));
  }
  ShowCursor(false);
  Flush();
  // Whatever the terminal shows next is drawn afresh.
  known_ = false;
  cursor_row_ = 0;
  cursor_column_ = 0;
}

void ScreenWriter::Restore() {
  ResetRegion();
  if (s_.sgr0 != nullptr) Put(s_.sgr0);
  Put(Expand(s_.cup, rows_ - 1, 0));
  if (s_.cnorm != nullptr) Put(s_.cnorm);
  Flush();
  Forget();
}

}  // namespace platform::terminal
