// decode/line_table.hpp - the LineTable: the decoded lines of the section being shown.
//
// One fixed block of 790 entries of 82 bytes (a length byte and up to 81 characters), taken
// from the platform while a section is decoded and viewed. Everything reads it through Line.
#pragma once

#include <cstdint>

#include "platform/text.hpp"

namespace decode {

constexpr int kMaxLines = 790;
constexpr int kLineEntrySize = 82;
constexpr int kMaxLineLength = 81;
constexpr uint32_t kLineTableSize = uint32_t{kMaxLines} * kLineEntrySize;  // 64780

// The number of lines stored, 0 to 790.
extern int16_t LineCount;

void AllocateLineTable();
void ReleaseLineTable();
bool LineTableAllocated();

// Line k (1 to LineCount) as stored: a copy that stays valid until the next call of Line.
platform::TextView Line(int k);
// Stores line k (1 to 790), cut to 81 characters; other numbers are ignored.
void StoreLine(int k, platform::TextView text);

}  // namespace decode
