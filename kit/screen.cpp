// kit/screen.cpp - the video memory every kit and console operation writes to.
#include "kit/screen.hpp"

namespace platform {

namespace {
Cell cells_[kRows][kColumns];
bool touched_[kRows][kColumns];
CursorState cursor_;
uint32_t generation_ = 0;
}  // namespace

const Cell* ScreenCells() {
  return &cells_[0][0];
}

bool OnScreen(int column, int row) {
  return column >= 1 && column <= kColumns && row >= 1 && row <= kRows;
}

Cell& CellAt(int column, int row) {
  return cells_[row - 1][column - 1];
}

void PutCell(int column, int row, uint8_t ch, uint8_t attr) {
  if (!OnScreen(column, row)) return;
  Cell& cell = cells_[row - 1][column - 1];
  touched_[row - 1][column - 1] = true;
  if (cell.ch == ch && cell.attr == attr) return;
  cell.ch = ch;
  cell.attr = attr;
  ++generation_;
}

// The runs below skip the cells that hold their value already, so that the generation moves
// only when one differs, and then store without comparing: the comparison and its flag in the
// same loop cost a slow machine (a DOS PC) most of a full-screen fill.
void PutCells(int column, int row, const uint8_t* chars, int count, uint8_t attr) {
  if (row < 1 || row > kRows) return;
  const int first = column < 1 ? 1 - column : 0;
  const int end = kColumns - column + 1 < count ? kColumns - column + 1 : count;
  if (first >= end) return;
  Cell* const cells = &cells_[row - 1][column - 1];
  bool* const touched = &touched_[row - 1][column - 1];
  int i = first;
  while (i < end && cells[i].ch == chars[i] && cells[i].attr == attr)
    touched[i++] = true;
  if (i < end) ++generation_;
  for (; i < end; ++i) {
    cells[i].ch = chars[i];
    cells[i].attr = attr;
    touched[i] = true;
  }
}

void FillCells(int column, int row, int count, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kRows) return;
  const int first = column < 1 ? 1 - column : 0;
  const int end = kColumns - column + 1 < count ? kColumns - column + 1 : count;
  if (first >= end) return;
  Cell* const cells = &cells_[row - 1][column - 1];
  bool* const touched = &touched_[row - 1][column - 1];
  int i = first;
  while (i < end && cells[i].ch == ch && cells[i].attr == attr)
    touched[i++] = true;
  if (i < end) ++generation_;
  for (; i < end; ++i) {
    cells[i].ch = ch;
    cells[i].attr = attr;
    touched[i] = true;
  }
}

CursorState& Cursor() {
  return cursor_;
}

uint32_t ScreenGeneration() {
  return generation_;
}

void ClearTouched() {
  for (auto& row : touched_)
    for (bool& t : row)
      t = false;
}

bool Touched(int column, int row) {
  return OnScreen(column, row) && touched_[row - 1][column - 1];
}

}  // namespace platform
