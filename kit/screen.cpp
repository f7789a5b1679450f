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

void PutCells(int column, int row, const uint8_t* chars, int count, uint8_t attr) {
  if (row < 1 || row > kRows) return;
  int first = column < 1 ? 1 - column : 0;
  const int end = kColumns - column + 1 < count ? kColumns - column + 1 : count;
  if (first >= end) return;
  Cell* cells = &cells_[row - 1][column - 1];
  bool* touched = &touched_[row - 1][column - 1];
  for (int i = first; i < end; ++i)
    touched[i] = true;
  // Most runs leave their cells as they were (the status row at each key) or change them from
  // the first cells on (a new line): the cells are compared up to the first that differs, and
  // only the rest is written. The generation moves once for the whole run.
  int i = first;
  while (i < end && cells[i].ch == chars[i] && cells[i].attr == attr)
    ++i;
  if (i == end) return;
  for (; i < end; ++i)
    cells[i] = Cell{chars[i], attr};
  ++generation_;
}

void FillCells(int column, int row, int count, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kRows) return;
  const int first = column < 1 ? 1 - column : 0;
  const int end = kColumns - column + 1 < count ? kColumns - column + 1 : count;
  bool changed = false;
  for (int i = first; i < end; ++i) {
    Cell& cell = cells_[row - 1][column - 1 + i];
    touched_[row - 1][column - 1 + i] = true;
    changed |= (cell.ch != ch) | (cell.attr != attr);
    cell.ch = ch;
    cell.attr = attr;
  }
  if (changed) ++generation_;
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
