// platform/linux/screen_writer.cpp - the terminal update: cells diffed against what the
// terminal shows, the text rows scrolled by the terminal when that is shorter.
#include "platform/linux/screen_writer.hpp"

#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/linux/colors.hpp"
#include "platform/linux/terminfo.hpp"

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

// The longest a capability may expand to for its use, beyond which it is taken as absent: a
// cursor move goes through a buffer of 64 bytes, a colour or attribute change through the
// combined sequence of SetLook. The strings come from files anyone can write.
constexpr size_t kMoveMax = 63;
constexpr size_t kLookMax = 32;
constexpr size_t kAnyLength = SIZE_MAX - 1;

// The longest expansion of capability with a from a_low to a_high and b from b_low to b_high;
// SIZE_MAX when one of them fails. A plain string is longest for the largest parameters; any
// other is expanded for each of them.
size_t LongestExpansion(const char* capability, int a_low, int a_high, int b_low, int b_high) {
  ParamString plain;
  if (plain.Compile(capability)) return plain.Length(a_high, b_high);
  size_t longest = 0;
  for (int a = a_low; a <= a_high; ++a) {
    for (int b = b_low; b <= b_high; ++b) {
      const char* text = TerminfoExpand(capability, a, b);
      if (text == nullptr) return SIZE_MAX;
      const size_t n = std::strlen(text);
      if (n > longest) longest = n;
    }
  }
  return longest;
}

// Whether every expansion of capability for those parameters is at most max bytes long.
bool Fits(const char* capability, int a_low, int a_high, int b_low, int b_high, size_t max) {
  return capability != nullptr && LongestExpansion(capability, a_low, a_high, b_low, b_high) <= max;
}

// Whether the interpreter keeps anything from one expansion to the next (its variables).
bool Repeatable(const char* capability) {
  for (const char* s = capability; *s != 0; ++s)
    if (s[0] == '%' && (s[1] == 'P' || s[1] == 'g')) return false;
  return true;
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

// Collects attribute changes and writes the plain ones as one sequence: sgr0, bold, reverse and
// the two colours, each at most kLookMax bytes.
class SgrBuilder {
 public:
  static constexpr size_t kCapacity = 2 * 5 * (kLookMax + 1) + 3;

  void Add(const char* text, bool keep_head) {
    if (text == nullptr) return;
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
  char raw_[5 * kLookMax];
  size_t raw_length_ = 0;
  char params_[5 * (kLookMax + 1)];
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

bool ScreenWriter::Setup(const TerminalStrings& strings, const char* const glyphs[256], Sink sink) {
  s_ = strings;
  sink_ = sink;
  const bool addressable = DropUnusable();
  const char* parameterised[] = {s_.cup, s_.cuf, s_.csr,   s_.indn,
                                 s_.rin, s_.ech, s_.setaf, s_.setab};
  for (size_t i = 0; i < sizeof expansions_ / sizeof expansions_[0]; ++i) {
    Expansion& e = expansions_[i];
    e.source = parameterised[i];
    e.plain.Compile(e.source);
    e.repeatable = e.source != nullptr && Repeatable(e.source);
  }
  for (Kept& k : kept_)
    k.source = nullptr;
  for (int attr = 0; attr < 256; ++attr)
    looks_[attr] = LookOf(static_cast<uint8_t>(attr), s_.colors);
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
  for (int shift = 1 - kRows; shift < kRows; ++shift)
    step_bytes_[shift + kRows - 1] = shift == 0 ? 0 : CountStepBytes(shift);
  csr_length_ = s_.csr != nullptr ? std::strlen(s_.csr) : 0;
  Forget();
  return addressable;
}

// Each capability is tried with every parameter the writer gives it; one whose expansion fails,
// or is too long for its use, is dropped, and the writer does without it as on a terminal that
// lacks it. Returns false when the cursor address is unusable.
bool ScreenWriter::DropUnusable() {
  auto drop_unless = [](const char*& capability, bool usable) {
    if (!usable) capability = nullptr;
  };
  drop_unless(s_.cuf, Fits(s_.cuf, 1, kColumns - 1, 0, 0, kMoveMax));
  drop_unless(s_.csr, Fits(s_.csr, 0, 0, kTextRows - 1, kRows - 1, kAnyLength));
  drop_unless(s_.indn, Fits(s_.indn, 1, kTextRows, 0, 0, kAnyLength));
  drop_unless(s_.rin, Fits(s_.rin, 1, kTextRows, 0, 0, kAnyLength));
  drop_unless(s_.ech, Fits(s_.ech, 1, kColumns, 0, 0, kAnyLength));
  for (const char** plain : {&s_.sgr0, &s_.bold, &s_.rev})
    drop_unless(*plain, *plain != nullptr && std::strlen(*plain) <= kLookMax);
  // The PC's 16 colours are all the writer sets.
  if (!Fits(s_.setaf, 0, 15, 0, 0, kLookMax) || !Fits(s_.setab, 0, 15, 0, 0, kLookMax)) {
    s_.setaf = nullptr;
    s_.setab = nullptr;
    s_.colors = 0;
  }
  const bool addressable = Fits(s_.cup, 0, kRows - 1, 0, kColumns - 1, kMoveMax);
  drop_unless(s_.cup, addressable);
  return addressable;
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

// As TerminfoExpand gives it, and valid as long: until the next expansion.
const char* ScreenWriter::Expand(const char* capability, int a, int b) const {
  if (capability == nullptr) return nullptr;
  for (const Expansion& e : expansions_) {
    if (e.source != capability) continue;
    if (e.plain.compiled()) {
      e.plain.Expand(a, b, expanded_);
      return expanded_;
    }
    if (!e.repeatable) break;
    const uintptr_t key = reinterpret_cast<uintptr_t>(capability) / 8 +
                          static_cast<uintptr_t>(a) * 31 + static_cast<uintptr_t>(b) * 7;
    Kept& k = kept_[key % (sizeof kept_ / sizeof kept_[0])];
    if (k.source == capability && k.a == a && k.b == b) return k.text;
    const char* value = TerminfoExpand(capability, a, b);
    if (value == nullptr) return nullptr;
    const size_t n = std::strlen(value);
    if (n >= sizeof k.text) return value;
    std::memcpy(k.text, value, n + 1);
    k.source = capability;
    k.a = a;
    k.b = b;
    return k.text;
  }
  return TerminfoExpand(capability, a, b);
}

// The length of a parameterised string with its parameters put in; SIZE_MAX where there is
// none. A string that is not plain is expanded here, and its text kept in keep (64 bytes, when
// given) when it is shorter than that.
size_t ScreenWriter::ExpandedLength(int which, int a, int b, char* keep) const {
  const Expansion& e = expansions_[which];
  if (e.plain.compiled()) return e.plain.Length(a, b);
  const char* text = Expand(e.source, a, b);
  if (text == nullptr) return SIZE_MAX;
  const size_t n = std::strlen(text);
  if (keep != nullptr && n < 64) std::memcpy(keep, text, n);
  return n;
}

// The shortest way from where the cursor is to (row, column): its length (0: none known), and
// its bytes in out when out is given. The ways are weighed by their lengths alone, and only the
// one taken is written out.
size_t ScreenWriter::MoveCost(int row, int column, char* out) const {
  enum class Way : uint8_t { kNone, kAddress, kHome, kReturn, kRight, kReturnFeed, kFeed, kUp };
  Way way = Way::kNone;
  size_t best = 0;
  auto offer = [&](Way w, size_t n) {
    if (n >= 64 || (best != 0 && n >= best)) return;
    best = n;
    way = w;
  };
  char address[64];
  char right[64];
  offer(Way::kAddress, ExpandedLength(kCup, row - 1, column - 1, address));
  if (row == 1 && column == 1 && s_.home != nullptr) offer(Way::kHome, std::strlen(s_.home));
  if (cursor_row_ != 0) {
    // A line feed below the last row of a scroll region would scroll it instead.
    const bool may_feed =
        cursor_row_ < rows_ && !(cursor_row_ == kTextRows && region_ != Region::kFull);
    if (row == cursor_row_) {
      if (column == 1) offer(Way::kReturn, 1);
      if (cursor_column_ != 0 && column > cursor_column_)
        offer(Way::kRight, ExpandedLength(kCuf, column - cursor_column_, 0, right));
    } else if (row == cursor_row_ + 1 && may_feed) {
      if (column == 1) offer(Way::kReturnFeed, 2);
      if (column == cursor_column_) offer(Way::kFeed, 1);
    } else if (row == cursor_row_ - 1 && column == 1 && s_.cuu1 != nullptr) {
      offer(Way::kUp, 1 + std::strlen(s_.cuu1));
    }
  }
  if (out == nullptr || best == 0) return best;
  switch (way) {
    case Way::kAddress:
      if (expansions_[kCup].plain.compiled())
        expansions_[kCup].plain.Expand(row - 1, column - 1, out);
      else
        std::memcpy(out, address, best);
      break;
    case Way::kHome:
      std::memcpy(out, s_.home, best);
      break;
    case Way::kReturn:
      out[0] = '\r';
      break;
    case Way::kRight:
      if (expansions_[kCuf].plain.compiled())
        expansions_[kCuf].plain.Expand(column - cursor_column_, 0, out);
      else
        std::memcpy(out, right, best);
      break;
    case Way::kReturnFeed:
      std::memcpy(out, "\r\n", 2);
      break;
    case Way::kFeed:
      out[0] = '\n';
      break;
    case Way::kUp:
      out[0] = '\r';
      std::memcpy(out + 1, s_.cuu1, best - 1);
      break;
    case Way::kNone:
      break;
  }
  return best;
}

bool ScreenWriter::MoveTo(int row, int column) {
  if (cursor_row_ == row && cursor_column_ == column) return true;
  char move[64];
  const size_t n = MoveCost(row, column, move);
  if (n == 0) {
    // No way there (a cursor address that failed to expand): the cursor stays where it is, and
    // the terminal does not learn the cell.
    return false;
  }
  Put(move, n);
  cursor_row_ = row;
  cursor_column_ = column;
  return true;
}

void ScreenWriter::SetLook(uint8_t attr) {
  // The look in force is the one of look_attr_.
  if (look_.valid && attr == look_attr_) return;
  const CellLook& want = looks_[attr];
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
  char text[SgrBuilder::kCapacity];
  Put(text, sgr.Finish(text, sizeof text));
  look_.valid = true;
  look_attr_ = attr;
  look_.fg = want.fg;
  look_.bg = want.bg;
  look_.bold = want.bold;
  look_.reverse = want.reverse;
}

void ScreenWriter::WriteCell(int row, int column, const Cell& cell) {
  if (!MoveTo(row, column)) return;
  SetLook(cell.attr);
  const char* glyph = looks_[cell.attr].hidden ? " " : glyph_[cell.ch];
  const size_t length = looks_[cell.attr].hidden ? 1 : glyph_length_[cell.ch];
  // A glyph is at most 4 bytes: copied here rather than through Put, most cells being one.
  if (out_length_ + 4 > sizeof out_) Flush();
  for (size_t i = 0; i < length; ++i)
    out_[out_length_ + i] = glyph[i];
  out_length_ += length;
  Note(row - 1, column - 1, cell.ch, cell.attr);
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
  // Kept: the moves below may use the expansion buffer. An erase used is shorter than the cells.
  char erase_text[kColumns];
  size_t erase_length = 0;
  if (erase != nullptr) {
    for (int c = blanks; c < end; ++c)
      erase_needed |= !Same(cells[c], shown[c]);
    erase_length = std::strlen(erase);
    if (!erase_needed || static_cast<int>(erase_length) >= end - blanks) {
      erase = nullptr;
      erase_needed = false;
    } else {
      std::memcpy(erase_text, erase, erase_length);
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
    if (!MoveTo(row, blanks + 1)) return;
    SetLook(cells[blanks].attr);
    Put(erase_text, erase_length);
    for (int c = blanks; c < kColumns; ++c)
      Note(row - 1, c, ' ', cells[c].attr);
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
  const size_t direct = MoveCost(row, column + 1, nullptr);
  int from = -1;
  if (cursor_row_ == row && cursor_column_ != 0 && cursor_column_ - 1 < column &&
      static_cast<size_t>(column - (cursor_column_ - 1)) < direct && plain(cursor_column_ - 1))
    from = cursor_column_ - 1;
  if (from < 0 && column > 0 && plain(0)) {
    const size_t to_start = MoveCost(row, 1, nullptr);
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

// What the scroll choice learns of the text rows once, for all the shifts it weighs.
struct ScreenWriter::ScrollRows {
  // The first cells of each row, packed, so that most rows that differ are told apart by one
  // comparison; a shown row whose first cells are not known matches none.
  static constexpr int kLead = 4;
  uint64_t lead[kTextRows];
  uint64_t shown_lead[kTextRows];
  bool shown_known[kTextRows];
  // Where erasing takes the colour, the rows that come in are blanks in the incoming look.
  // Elsewhere nothing is known of them.
  Shown blank[kColumns];
  const Shown* incoming;
  // A row against the incoming blanks costs the same for every shift: -1 until it is worked out.
  int incoming_cost[kTextRows];
  // Whether some row's first cells match those of the shown row shift rows away, for each shift
  // from -23 to 23: most shifts are given up on that alone.
  bool lead_at_shift[2 * kTextRows - 1];
};

// The way taken so far: the shift (0: none), its cost, and the text rows that are then what the
// terminal shows (bit r - 1 for row r), found while costing it.
struct ScreenWriter::ScrollChoice {
  int shift = 0;
  int cost = INT_MAX;
  uint32_t settled = 0;
};

// Scrolls the text rows when the cells are what the terminal shows moved up or down by some
// rows (all of them: the rows are then blank) and that costs fewer bytes than writing them.
// Returns the text rows that need no writing afterwards (bit r - 1 for row r), so that they are
// not compared again.
uint32_t ScreenWriter::TryScroll(const Cell* cells) {
  const ScrollChoice choice = ChooseScroll(cells);
  if (choice.shift != 0 && !ApplyScroll(choice.shift, IncomingAttr(cells))) return 0;
  return choice.settled;
}

// The shift of the text rows (up when positive) that brings the terminal nearest to the cells
// for the fewest bytes, or 0 where writing the changed cells costs least.
ScreenWriter::ScrollChoice ScreenWriter::ChooseScroll(const Cell* cells) const {
  if (s_.csr == nullptr || s_.cup == nullptr || rows_ < kRows) return ScrollChoice{};
  ScrollRows rows;
  ScrollChoice hinted;
  if (hint_ != kNoHint && ChooseHinted(cells, &rows, &hinted)) return hinted;
  CompareRows(cells, &rows, true);
  // Among equal costs the first way in the order "no shift, then -24 to 24" is taken. They are
  // weighed in another order, so that most are given up after a row or two: first the shifts
  // that keep a part of the rows, then no shift, and last the shifts of all rows.
  ScrollChoice best;
  for (int shift = 1 - kTextRows; shift < kTextRows; ++shift)
    if (shift != 0) WeighScroll(cells, shift, &rows, &best);
  WeighScroll(cells, 0, &rows, &best);
  WeighScroll(cells, -kTextRows, &rows, &best);
  WeighScroll(cells, kTextRows, &rows, &best);
  return best;
}

// The way the hint gives, where it fits: the shift the caller made, with no shift and the shifts
// of all rows (the rows that come in may cost less on blanks), weighed in the order of
// ChooseScroll. Other shifts keep rows only where the text repeats itself, and are not weighed.
// The hint fits when every row it keeps is on the terminal where the shift puts it; false
// otherwise, and then every shift is weighed.
bool ScreenWriter::ChooseHinted(const Cell* cells, ScrollRows* rows, ScrollChoice* choice) const {
  int shift = hint_;
  if (shift > kTextRows) shift = kTextRows;
  if (shift < -kTextRows) shift = -kTextRows;
  CompareRows(cells, rows, false);
  ScrollChoice best;
  const bool part = shift != 0 && shift != kTextRows && shift != -kTextRows;
  if (part) {
    rows->lead_at_shift[shift + kTextRows - 1] = true;
    WeighScroll(cells, shift, rows, &best);
    // The rows the shift keeps: bits first - 1 to last - 1.
    const int first = shift < 0 ? 1 - shift : 1;
    const int last = shift > 0 ? kTextRows - shift : kTextRows;
    const uint32_t kept = ((uint32_t{1} << (last - first + 1)) - 1) << (first - 1);
    if (best.shift != shift || (best.settled & kept) != kept) return false;
  }
  WeighScroll(cells, 0, rows, &best);
  WeighScroll(cells, -kTextRows, rows, &best);
  WeighScroll(cells, kTextRows, rows, &best);
  *choice = best;
  return true;
}

// The first cells of every row, for the quick tests; with every_shift, which shifts put some
// row's first cells where they are now.
void ScreenWriter::CompareRows(const Cell* cells, ScrollRows* rows, bool every_shift) const {
  for (int r = 0; r < kTextRows; ++r) {
    uint64_t lead = 0;
    uint64_t shown_lead = 0;
    bool known = true;
    for (int i = 0; i < ScrollRows::kLead; ++i) {
      const Cell& c = cells[r * kColumns + i];
      const Shown& t = shown_[r][i];
      lead = lead << 16 | static_cast<uint64_t>(c.ch) << 8 | c.attr;
      shown_lead = shown_lead << 16 | static_cast<uint64_t>(t.ch) << 8 | (t.attr & 0xFF);
      known = known && t.attr <= 0xFF;
    }
    rows->lead[r] = lead;
    rows->shown_lead[r] = shown_lead;
    rows->shown_known[r] = known;
    rows->incoming_cost[r] = -1;
  }
  for (bool& at : rows->lead_at_shift)
    at = false;
  for (int r = 0; every_shift && r < kTextRows; ++r)
    for (int from = 0; from < kTextRows; ++from)
      if (rows->shown_known[from] && rows->lead[r] == rows->shown_lead[from])
        rows->lead_at_shift[from - r + kTextRows - 1] = true;
  for (Shown& b : rows->blank)
    b = Shown{' ', IncomingAttr(cells)};
  rows->incoming = s_.bce ? rows->blank : nullptr;
}

// Takes shift for the best when it costs less than the best so far, or as much and comes before
// it in the order of ChooseScroll.
void ScreenWriter::WeighScroll(const Cell* cells, int shift, ScrollRows* rows,
                               ScrollChoice* best) const {
  const bool before = best->shift != 0 && (shift == 0 || shift < best->shift);
  const int limit = before ? best->cost + 1 : best->cost;
  int cost = 0;
  if (shift != 0) {
    const size_t steps = StepBytes(shift);
    if (steps == SIZE_MAX) return;
    cost = static_cast<int>(steps) + kMoveCost + kScrollMargin;
    if (region_ != Region::kText) cost += static_cast<int>(csr_length_) + kMoveCost;
    if (cost >= limit || !RowsMoved(cells, shift, *rows)) return;
  }
  uint32_t settled = 0;
  cost = ScrollCost(cells, shift, rows, cost, limit, &settled);
  if (cost < limit) *best = ScrollChoice{shift, cost, settled};
}

// The bytes of the terminal's scroll by shift rows: single steps, or one "so many" string where
// that is shorter; SIZE_MAX where the terminal cannot scroll that way.
size_t ScreenWriter::CountStepBytes(int shift) const {
  const char* step = shift > 0 ? s_.ind : s_.ri;
  const int k = shift > 0 ? shift : -shift;
  size_t bytes = step != nullptr ? std::strlen(step) * static_cast<size_t>(k) : SIZE_MAX;
  const size_t many = ExpandedLength(shift > 0 ? kIndn : kRin, k, 0, nullptr);
  if (many < bytes) bytes = many;
  return bytes;
}

// A scroll is worth costing only when some row the terminal shows comes to lie where the cells
// want it, or when every row is new.
bool ScreenWriter::RowsMoved(const Cell* cells, int shift, const ScrollRows& rows) const {
  if (shift == kTextRows || shift == -kTextRows) return true;
  if (!rows.lead_at_shift[shift + kTextRows - 1]) return false;
  const int first = shift < 0 ? 1 - shift : 1;
  const int last = shift > 0 ? kTextRows - shift : kTextRows;
  for (int r = first; r <= last; ++r)
    if (RowShows(cells, r, r + shift, rows)) return true;
  return false;
}

// Whether text row r of the cells is what the terminal shows at row from.
// The cells behind the first are compared eight bytes at a time with the copy of the shown row
// in their own layout, which holds only where no cell of the row is unknown.
bool ScreenWriter::RowShows(const Cell* cells, int r, int from, const ScrollRows& rows) const {
  if (!rows.shown_known[from - 1] || rows.lead[r - 1] != rows.shown_lead[from - 1]) return false;
  if (unknown_[from - 1] != 0) return false;
  static_assert(sizeof(Cell) == 2 && ScrollRows::kLead * sizeof(Cell) == sizeof(uint64_t) &&
                kColumns * sizeof(Cell) % sizeof(uint64_t) == 0);
  const unsigned char* row = reinterpret_cast<const unsigned char*>(cells + (r - 1) * kColumns);
  const unsigned char* shown = reinterpret_cast<const unsigned char*>(shown_cells_[from - 1]);
  uint64_t differ = 0;
  for (size_t at = sizeof(uint64_t); at < kColumns * sizeof(Cell); at += sizeof(uint64_t)) {
    uint64_t a;
    uint64_t b;
    std::memcpy(&a, row + at, sizeof a);
    std::memcpy(&b, shown + at, sizeof b);
    differ |= a ^ b;
  }
  return differ == 0;
}

// The estimated bytes of scrolling by shift (0: not at all) and then writing what still differs,
// cost being those of the scroll itself; the rows are counted only while the sum stays under
// limit. The rows that the terminal then shows as they are go into settled.
int ScreenWriter::ScrollCost(const Cell* cells, int shift, ScrollRows* rows, int cost, int limit,
                             uint32_t* settled) const {
  for (int r = 1; r <= kTextRows && cost < limit; ++r) {
    bool shows = false;
    cost += ShiftedRowCost(cells, r, r + shift, rows, &shows);
    if (shows) *settled |= uint32_t{1} << (r - 1);
  }
  return cost;
}

// What text row r of the cells costs against the row the terminal shows at from, or against a
// row scrolled in; a row that is there already costs nothing, and sets shows.
int ScreenWriter::ShiftedRowCost(const Cell* cells, int r, int from, ScrollRows* rows,
                                 bool* shows) const {
  const Cell* row = cells + (r - 1) * kColumns;
  if (from >= 1 && from <= kTextRows) {
    *shows = RowShows(cells, r, from, *rows);
    return *shows ? 0 : RowCost(row, shown_[from - 1]);
  }
  int& kept = rows->incoming_cost[r - 1];
  if (kept < 0) kept = RowCost(row, rows->incoming);
  return kept;
}

// The scroll itself, from the region's bottom row up or its top row down, and what the terminal
// shows afterwards.
bool ScreenWriter::ApplyScroll(int shift, uint8_t blank_attr) {
  const int k = shift > 0 ? shift : -shift;
  const char* step = shift > 0 ? s_.ind : s_.ri;
  const char* many = shift > 0 ? s_.indn : s_.rin;
  SetTextRegion();
  MoveTo(shift > 0 ? kTextRows : 1, 1);
  if (s_.bce) SetLook(blank_attr);
  const size_t one_by_one = step != nullptr ? std::strlen(step) * static_cast<size_t>(k) : SIZE_MAX;
  const char* by_many = many != nullptr ? Expand(many, k) : nullptr;
  const size_t many_length = by_many != nullptr ? std::strlen(by_many) : SIZE_MAX;
  if (many_length < one_by_one) {
    Put(by_many, many_length);
  } else if (step != nullptr) {
    for (int i = 0; i < k; ++i)
      Put(step);
  } else {
    // Neither way expands after all: nothing moved, and the rows are compared as they stand.
    return false;
  }
  const int to = shift > 0 ? 0 : k;
  const int from = shift > 0 ? k : 0;
  std::memmove(shown_[to], shown_[from], sizeof(Shown) * kColumns * (kTextRows - k));
  std::memmove(shown_cells_[to], shown_cells_[from], sizeof(Cell) * kColumns * (kTextRows - k));
  std::memmove(unknown_ + to, unknown_ + from, sizeof unknown_[0] * (kTextRows - k));
  // The rows that came in: the first made, the others copied from it.
  const int fresh_from = shift > 0 ? kTextRows - k : 0;
  ForgetRow(fresh_from, s_.bce ? &blank_attr : nullptr);
  for (int r = fresh_from + 1; r < fresh_from + k; ++r) {
    std::memcpy(shown_[r], shown_[fresh_from], sizeof shown_[r]);
    std::memcpy(shown_cells_[r], shown_cells_[fresh_from], sizeof shown_cells_[r]);
    unknown_[r] = unknown_[fresh_from];
  }
  return true;
}

void ScreenWriter::Clear() {
  SetLook(0x07);
  if (s_.clear != nullptr) {
    Put(s_.clear);
    // Clearing the screen leaves the cursor at the top left.
    cursor_row_ = 1;
    cursor_column_ = 1;
  }
  ForgetRow(0, nullptr);
  for (int r = 1; r < kRows; ++r) {
    std::memcpy(shown_[r], shown_[0], sizeof shown_[r]);
    std::memcpy(shown_cells_[r], shown_cells_[0], sizeof shown_cells_[r]);
    unknown_[r] = unknown_[0];
  }
}

// Row r (from 0) shows blanks in attr, or nothing known when attr is null.
void ScreenWriter::ForgetRow(int r, const uint8_t* attr) {
  const Shown blank = attr != nullptr ? Shown{' ', *attr} : Shown{};
  for (int c = 0; c < kColumns; ++c) {
    shown_[r][c] = blank;
    shown_cells_[r][c] = Cell{' ', attr != nullptr ? *attr : uint8_t{0}};
  }
  unknown_[r] = attr != nullptr ? 0 : kColumns;
}

void ScreenWriter::ShowCursor(bool visible) {
  if (cursor_visible_ == (visible ? 1 : 0)) return;
  Put(visible ? s_.cnorm : s_.civis);
  cursor_visible_ = visible ? 1 : 0;
}

void ScreenWriter::Present(const Cell* cells, int cursor_column, int cursor_row) {
  const bool first = !known_;
  if (first) {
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
  }
  const uint32_t settled = first ? 0 : TryScroll(cells);
  hint_ = kNoHint;
  const bool visible = cursor_row != 0;
  if (!visible) ShowCursor(false);
  // A terminal of 24 rows shows a screen laid out for them; the 25th row is not shown.
  const int shown_rows = rows_ < kRows ? rows_ : kRows;
  for (int r = 1; r <= shown_rows; ++r)
    if ((settled >> (r - 1) & 1) == 0) WriteRow(r, cells + (r - 1) * kColumns);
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
    const char* address = Expand(s_.cup, top + i, left);
    if (address == nullptr) continue;
    Put(address);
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
