// decode/line_table.hpp - the LineTable: the decoded lines of the section being shown.
//
// One fixed block of 790 entries of 82 bytes (a length byte and up to 81 characters), taken
// from the platform while a section is decoded and viewed. Everything reads it through Line.
#pragma once

#include <cstdint>

#include "format/format.hpp"
#include "kit/text.hpp"

namespace decode {

// The number of lines stored, 0 to 790.
extern int16_t LineCount;

void AllocateLineTable();
void ReleaseLineTable();
bool LineTableAllocated();

// Line k (1 to LineCount) as stored: a copy that stays valid until the next call of Line.
platform::TextView Line(int k);
// Stores line k (1 to 790), cut to 81 characters; other numbers are ignored.
void StoreLine(int k, platform::TextView text);
// The same for the decoder's working line.
void StoreLine(int k, const platform::Text<format::kCurrentLineCapacity>& line);

}  // namespace decode
