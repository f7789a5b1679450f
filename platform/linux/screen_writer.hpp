// platform/linux/screen_writer.hpp - the bytes that bring a terminal from what it shows to
// the video memory: only the cells that changed, the terminal's own scrolling where that is
// shorter, combined colour changes, and one write per update.
//
// It knows the terminal only through its terminfo strings, so that it works on any terminal
// that has a cursor address; whatever else is missing is done by writing the cells.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "platform/linux/colors.hpp"
#include "platform/linux/param_string.hpp"
#include "platform/platform.hpp"

namespace platform::terminal {

// The terminal's control strings, null where its description has none; the parameterised ones
// are expanded with TerminfoExpand (or ParamString, for the plain ones).
struct TerminalStrings {
  const char* cup = nullptr;    // cursor address
  const char* home = nullptr;   // cursor to the top left
  const char* csr = nullptr;    // scroll region
  const char* ind = nullptr;    // scroll up at the bottom of the region
  const char* ri = nullptr;     // scroll down at its top
  const char* indn = nullptr;   // scroll up so many
  const char* rin = nullptr;    // scroll down so many
  const char* el = nullptr;     // erase to the end of the line
  const char* ech = nullptr;    // erase so many characters
  const char* cuf = nullptr;    // cursor right so many
  const char* cuu1 = nullptr;   // cursor up one
  const char* clear = nullptr;  // clear the screen
  const char* sgr0 = nullptr;
  const char* setaf = nullptr;
  const char* setab = nullptr;
  const char* bold = nullptr;
  const char* rev = nullptr;
  const char* civis = nullptr;
  const char* cnorm = nullptr;
  int colors = 0;
  bool bce = false;           // erasing fills with the background colour in force
  bool auto_margins = false;  // writing the last column moves to the next line
  bool eats_newline = false;  // ... only when the next character comes
};

// The strings of the terminal whose description terminfo has loaded; the colours count only
// where it can set both foreground and background.
TerminalStrings ReadTerminalStrings();

class ScreenWriter {
 public:
  using Sink = void (*)(const char* bytes, size_t length);

  // glyphs[b] is the UTF-8 text shown for code page 437 byte b, one cell wide. A capability
  // whose expansion fails or is too long for its use is taken as absent. False when the cursor
  // address is (the terminal cannot be drawn on).
  bool Setup(const TerminalStrings& strings, const char* const glyphs[256], Sink sink);
  // The colours the writer sets: 0 where the terminal has none it can use.
  int colors() const { return s_.colors; }
  void SetSize(int rows, int columns);
  // The terminal may show anything (after a resize or a stop): the next update clears it.
  void Forget();

  // The text rows of the next Present's cells are those of the last one moved up by rows (down
  // when negative, 0 not at all), as far as the caller knows; kNoHint when it knows nothing.
  // The shift is tried first and checked against what the terminal shows; the search of every
  // shift is made only where it does not fit.
  static constexpr int kNoHint = INT_MIN;
  void HintScroll(int rows) { hint_ = rows; }

  // Brings the terminal to these cells (row-major, kRows x kColumns) with the cursor at
  // (column, row), or hidden when row is 0.
  void Present(const Cell* cells, int cursor_column, int cursor_row);
  // The notice for a terminal smaller than the screen, centred on what there is.
  void Notice(const char* const lines[], int count);
  // Scroll region, colours and cursor as the terminal had them, the cursor on the last row.
  void Restore();

 private:
  enum class Region : uint8_t { kUnknown, kFull, kText };
  struct Shown {
    uint8_t ch = ' ';
    uint16_t attr = kUnknownAttr;
  };
  struct Look {
    bool valid = false;
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool reverse = false;
  };
  static constexpr uint16_t kUnknownAttr = 0x100;
  // A parameterised string the writer expands, in the quickest way its text allows.
  struct Expansion {
    const char* source = nullptr;
    ParamString plain;
    bool repeatable = false;  // no variables kept between expansions: results can be kept
  };
  // An expansion kept, for the strings that are not plain (the colours).
  struct Kept {
    const char* source = nullptr;
    int a = 0;
    int b = 0;
    char text[40] = {};
  };

  // The strings of expansions_, in this order.
  static constexpr int kCup = 0;
  static constexpr int kCuf = 1;
  static constexpr int kIndn = 3;
  static constexpr int kRin = 4;

  bool DropUnusable();
  const char* Expand(const char* capability, int a, int b = 0) const;
  size_t ExpandedLength(int which, int a, int b, char* keep) const;

  void Put(const char* bytes, size_t length);
  void Put(const char* text);
  void Flush();
  size_t MoveCost(int row, int column, char* out) const;
  bool MoveTo(int row, int column);
  void SetLook(uint8_t attr);
  void WriteCell(int row, int column, const Cell& cell);
  void WriteRow(int row, const Cell* cells);
  void SetTextRegion();
  void ResetRegion();
  struct ScrollRows;
  struct ScrollChoice;
  uint32_t TryScroll(const Cell* cells);
  ScrollChoice ChooseScroll(const Cell* cells) const;
  bool ChooseHinted(const Cell* cells, ScrollRows* rows, ScrollChoice* choice) const;
  void CompareRows(const Cell* cells, ScrollRows* rows, bool every_shift) const;
  void WeighScroll(const Cell* cells, int shift, ScrollRows* rows, ScrollChoice* best) const;
  size_t StepBytes(int shift) const { return step_bytes_[shift + kRows - 1]; }
  size_t CountStepBytes(int shift) const;
  bool RowsMoved(const Cell* cells, int shift, const ScrollRows& rows) const;
  bool RowShows(const Cell* cells, int r, int from, const ScrollRows& rows) const;
  int ScrollCost(const Cell* cells, int shift, ScrollRows* rows, int cost, int limit,
                 uint32_t* settled) const;
  int ShiftedRowCost(const Cell* cells, int r, int from, ScrollRows* rows, bool* shows) const;
  bool ApplyScroll(int shift, uint8_t blank_attr);
  int RowCost(const Cell* cells, const Shown* shown) const;
  void RewriteGap(int row, const Cell* cells, int column);
  bool CanErase() const;
  void Clear();
  void ShowCursor(bool visible);
  bool Same(const Cell& cell, const Shown& shown) const {
    return shown.attr == cell.attr && shown.ch == cell.ch;
  }
  // What the terminal shows at row r, column c (from 0) is now ch in attr.
  void Note(int r, int c, uint8_t ch, uint8_t attr) {
    Shown& shown = shown_[r][c];
    if (shown.attr == kUnknownAttr) --unknown_[r];
    shown = Shown{ch, attr};
    shown_cells_[r][c] = Cell{ch, attr};
  }
  void ForgetRow(int r, const uint8_t* attr);

  TerminalStrings s_;
  Sink sink_ = nullptr;
  Expansion expansions_[8];
  mutable Kept kept_[64];
  mutable char expanded_[ParamString::kMaxLength + 1] = {};
  CellLook looks_[256];
  char glyph_[256][4] = {};
  uint8_t glyph_length_[256] = {};
  int rows_ = kRows;
  int columns_ = kColumns;
  bool known_ = false;
  // StepBytes for each shift from -24 to 24, worked out once: the scroll choice weighs every
  // shift at every update.
  size_t step_bytes_[2 * kRows - 1] = {};
  size_t csr_length_ = 0;
  Shown shown_[kRows][kColumns];
  // The same in the cells' own layout, for comparing a whole row at once; the cells of a row that
  // are not known are counted, and the copy of that row holds only where there are none.
  Cell shown_cells_[kRows][kColumns];
  uint8_t unknown_[kRows] = {};
  int cursor_row_ = 0;     // 0: not known
  int cursor_column_ = 0;  // 0: not known (after the last column, or a move the terminal decides)
  Look look_;
  uint8_t look_attr_ = 0x07;  // the attribute of the look in force
  Region region_ = Region::kUnknown;
  bool region_changed_ = false;
  int cursor_visible_ = -1;  // -1: not known
  int hint_ = kNoHint;
  char out_[32 * 1024];
  size_t out_length_ = 0;
};

}  // namespace platform::terminal
