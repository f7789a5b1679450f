// decode/line_table.cpp - the LineTable buffer and its accessors.
//
// The table is one block so that a DOS build can keep it in a segment of its own; nothing
// outside this file computes an address inside it.
#include "decode/line_table.hpp"

#include "platform/system.hpp"

namespace decode {

int16_t LineCount = 0;

namespace {
uint8_t* line_table_ = nullptr;
}  // namespace

// Each showing of a section takes a fresh table: ShowSection releases it every time, and a
// table left from a run that ended early is not the platform's any more, so it is never reused.
void AllocateLineTable() {
  line_table_ = static_cast<uint8_t*>(platform::AllocateBlock(kLineTableSize));
}

void ReleaseLineTable() {
  if (line_table_ != nullptr) platform::ReleaseBlock(line_table_);
  line_table_ = nullptr;
}

bool LineTableAllocated() {
  return line_table_ != nullptr;
}

platform::TextView Line(int k) {
  if (line_table_ == nullptr || k < 1 || k > kMaxLines) return platform::TextView();
  return platform::FieldText(line_table_ + (k - 1) * kLineEntrySize, kMaxLineLength);
}

void StoreLine(int k, platform::TextView text) {
  if (line_table_ == nullptr || k < 1 || k > kMaxLines) return;
  uint8_t* entry = line_table_ + (k - 1) * kLineEntrySize;
  int n = text.length < kMaxLineLength ? text.length : kMaxLineLength;
  entry[0] = static_cast<uint8_t>(n);
  for (int i = 0; i < n; ++i)
    entry[1 + i] = text.chars[i];
}

}  // namespace decode
