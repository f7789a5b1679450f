// decode/line_table.cpp - the LineTable buffer and its accessors.
//
// The table is one far block, which a DOS build keeps in a segment of its own; it is reached
// only by copying an entry in or out, so nothing outside this file holds an address inside it.
#include "decode/line_table.hpp"

#include "platform/platform.hpp"

namespace decode {

int16_t LineCount = 0;

namespace {
platform::FarBlock line_table_;
// The entry Line copied out last.
uint8_t line_copy_[format::kLineEntrySize];
}  // namespace

// Each showing of a section takes a fresh table: ShowSection releases it every time, and a
// table left from a run that ended early is not the platform's any more, so it is never reused.
void AllocateLineTable() {
  line_table_ = platform::AllocateFarBlock(format::kLineTableSize);
}

void ReleaseLineTable() {
  platform::ReleaseFarBlock(line_table_);
  line_table_ = platform::FarBlock();
}

bool LineTableAllocated() {
  return line_table_.id != 0;
}

platform::TextView Line(int k) {
  if (line_table_.id == 0 || k < 1 || k > format::kMaxLines) return platform::TextView();
  const uint32_t entry = uint32_t(k - 1) * format::kLineEntrySize;
  platform::CopyFromFar(line_table_, entry, line_copy_, 1);
  const int n =
      line_copy_[0] < format::kStoredLineLength ? line_copy_[0] : format::kStoredLineLength;
  platform::CopyFromFar(line_table_, entry + 1, line_copy_ + 1, uint32_t(n));
  return platform::TextView(line_copy_ + 1, n);
}

void StoreLine(int k, platform::TextView text) {
  if (line_table_.id == 0 || k < 1 || k > format::kMaxLines) return;
  const uint32_t entry = uint32_t(k - 1) * format::kLineEntrySize;
  const uint8_t n = static_cast<uint8_t>(
      text.length < format::kStoredLineLength ? text.length : format::kStoredLineLength);
  platform::CopyToFar(line_table_, entry, &n, 1);
  platform::CopyToFar(line_table_, entry + 1, text.chars, n);
}

void StoreLine(int k, const platform::Text<format::kCurrentLineCapacity>& line) {
  // A line that fits its entry goes in with its length byte in one copy: the decoder stores
  // every line of a section so.
  static_assert(sizeof line == format::kCurrentLineCapacity + 1,
                "the characters follow the length byte");
  if (line.length > format::kStoredLineLength || line_table_.id == 0 || k < 1 ||
      k > format::kMaxLines) {
    StoreLine(k, line.View());
    return;
  }
  platform::CopyToFar(line_table_, uint32_t(k - 1) * format::kLineEntrySize, &line.length,
                      uint32_t{line.length} + 1);
}

}  // namespace decode
