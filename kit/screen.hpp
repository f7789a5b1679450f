// kit/screen.hpp - the video memory: 80 x 25 cells and the cursor.
//
// Every kit and console operation writes here and nowhere else; a backend shows these cells
// (the terminal) or lets tests read them (headless). Columns and rows count from 1.
#pragma once

#include <cstdint>

#include "platform/platform.hpp"

namespace platform {

// The cell at (column, row); both must lie on the screen.
Cell& CellAt(int column, int row);
// All the cells, row after row: what a backend shows.
const Cell* ScreenCells();
bool OnScreen(int column, int row);
// Writes one cell when it lies on the screen; cells off the screen are dropped.
void PutCell(int column, int row, uint8_t ch, uint8_t attr);
// Writes count cells of one row from column on, all in attr, as PutCell each would.
void PutCells(int column, int row, const uint8_t* chars, int count, uint8_t attr);
// Writes count cells of one row from column on, all ch in attr, as PutCell each would.
void FillCells(int column, int row, int count, uint8_t ch, uint8_t attr);

CursorState& Cursor();

// Moves on whenever cells change, so that a backend can tell whether anything needs showing.
uint32_t ScreenGeneration();

// Test support: every cell written since the last call is marked, changed or not.
void ClearTouched();
bool Touched(int column, int row);

}  // namespace platform
