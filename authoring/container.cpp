// authoring/container.cpp - writing a document file, and reading one as the viewer does.
#include "authoring/container.hpp"

#include <algorithm>
#include <cstring>

#include "authoring/error.hpp"
#include "format/format.hpp"

namespace authoring {

namespace {

// Bounds are checked by the callers: every field lies inside the bytes it is taken from.
void PutU16(Bytes* out, size_t at, uint16_t v) {
  format::PutU16(out->data() + at, v);
}

void PutU32(Bytes* out, size_t at, uint32_t v) {
  format::PutU32(out->data() + at, v);
}

uint16_t GetU16(const Bytes& in, size_t at) {
  return format::U16At(in.data() + at);
}

uint32_t GetU32(const Bytes& in, size_t at) {
  return format::U32At(in.data() + at);
}

Colors GetColors(const Bytes& in, size_t at) {
  return {in[at], in[at + 1]};
}

void PutColors(Bytes* out, size_t at, Colors c) {
  (*out)[at] = c.fg;
  (*out)[at + 1] = c.bg;
}

// A string field: length byte, characters, the rest of the field zeros.
void PutField(Bytes* out, size_t at, const std::string& text, int capacity) {
  // A longer text is cut without an error, so neither the length byte nor the copy passes the
  // field's capacity. The zeros behind the text are not written here; they come from the caller's
  // zero-filled buffer.
  size_t n = std::min(text.size(), static_cast<size_t>(capacity));
  (*out)[at] = static_cast<uint8_t>(n);
  std::memcpy(out->data() + at + 1, text.data(), n);
}

std::string GetField(const Bytes& in, size_t at, int capacity) {
  int n = format::FieldLength(in.data() + at, capacity);
  return std::string(reinterpret_cast<const char*>(in.data() + at + 1), static_cast<size_t>(n));
}

// Builds one record in a zero-filled buffer. block_position is an absolute file position, so the
// caller must know where the block lies before it calls this.
Bytes Record(const Section& section, uint32_t block_position) {
  Bytes record(format::kSectionRecordSize, 0);
  PutField(&record, format::kRecordTitle, section.settings.title, format::kSectionTitleCapacity);
  std::copy(section.encoded.symbols.begin(), section.encoded.symbols.end(),
            record.begin() + format::kRecordSymbols);
  PutU32(&record, format::kRecordBlockPosition, block_position);
  // The narrowing loses nothing, because CheckLimits has already refused blocks over
  // kSectionBlockSize.
  PutU16(&record, format::kRecordBlockSize, static_cast<uint16_t>(section.encoded.block.size()));
  record[format::kRecordPrintEnabled] = section.settings.print_enabled;
  PutColors(&record, format::kRecordTextColors, section.settings.text_colors);
  PutColors(&record, format::kRecordStatusColors, section.settings.status_colors);
  return record;
}

// Checks no bounds itself: both callers first make sure that the whole record lies inside the
// file. It fills only the record's own idea of the block's place and size; the callers set
// block_position and block_size, which TakeBlock goes by.
void ParseRecord(const Bytes& file, uint32_t at, ParsedSection* s) {
  s->record_position = at;
  s->title = GetField(file, at + format::kRecordTitle, format::kSectionTitleCapacity);
  const auto symbols = file.begin() + at + format::kRecordSymbols;
  std::copy(symbols, symbols + format::kSymbolCount, s->symbols.begin());
  s->record_block_position = GetU32(file, at + format::kRecordBlockPosition);
  s->record_block_size = GetU16(file, at + format::kRecordBlockSize);
  s->print_enabled = file[at + format::kRecordPrintEnabled];
  s->text_colors = GetColors(file, at + format::kRecordTextColors);
  s->status_colors = GetColors(file, at + format::kRecordStatusColors);
}

// The block as the viewer reads it: from its position up to its size, or to the end of the
// file when that comes first.
void TakeBlock(const Bytes& file, ParsedSection* s) {
  // Both ends are clamped, and in 64 bits, so that position plus size cannot wrap. In a file of
  // 1000 bytes, a block of 200 at 900 gives 100 bytes, and one at 1200 gives an empty block.
  uint64_t begin = std::min<uint64_t>(s->block_position, file.size());
  uint64_t end = std::min<uint64_t>(begin + s->block_size, file.size());
  s->block.assign(file.begin() + static_cast<ptrdiff_t>(begin),
                  file.begin() + static_cast<ptrdiff_t>(end));
  // Decoding needs the section's symbols, so ParseRecord must have run on s before.
  s->decoded = DecodeBlock(s->block.data(), s->block.size(), s->symbols);
}

std::string Number(uint64_t v) {
  return std::to_string(v);
}

}  // namespace

uint32_t Checksum(const Bytes& file) {
  // Throws on a short file, where CheckChecksum, with the same limit, just leaves checksum_known
  // false.
  if (file.size() < format::kLastBlockFromEnd) throw Error("too short for a checksum");
  return format::Checksum(file.data(), file.size());
}

namespace {

// Must run before anything is laid out: Header later narrows the section count to one byte and
// Record narrows the block size to 16 bits, neither with a check of its own.
void CheckLimits(const std::vector<Section>& sections) {
  if (sections.empty()) throw Error("a document needs at least one section");
  if (sections.size() > static_cast<size_t>(format::kMaxSections))
    throw Error(Number(sections.size()) + " sections; a document holds at most " +
                Number(format::kMaxSections));
  for (const Section& s : sections)
    if (s.encoded.block.size() > format::kSectionBlockSize)
      throw Error("a section's block is larger than " + Number(format::kSectionBlockSize) +
                  " bytes");
}

void Append(Bytes* file, const Bytes& bytes) {
  file->insert(file->end(), bytes.begin(), bytes.end());
}

// The one-section layout: count, record, block; the record holds the block's true place,
// although the viewer does not read it.
void AppendOneSection(Bytes* file, const Section& s) {
  // Taken before the first byte is appended, so it is the stub's size and thus the DocumentOffset
  // that the block's position is counted from.
  const uint64_t offset = file->size();
  file->push_back(1);
  Append(file, Record(s, static_cast<uint32_t>(offset + format::kOneSectionBlock)));
  Append(file, s.encoded.block);
}

// Leaves the table position zero, since it is known only once the blocks are in place;
// AppendSections fills it in afterwards.
Bytes Header(const DocumentSettings& document, size_t count) {
  Bytes header(format::kDocumentHeaderSize, 0);
  header[format::kSectionCount] = static_cast<uint8_t>(count);
  PutField(&header, format::kHeaderDocumentTitle, document.title, format::kDocumentTitleCapacity);
  PutColors(&header, format::kHeaderTitleColors, document.title_colors);
  PutColors(&header, format::kHeaderBackdropColors, document.backdrop_colors);
  header[format::kHeaderBackdropChar] = document.backdrop_char;
  return header;
}

// The multi-section layout: header, the blocks in order, the SectionTable, the filler byte.
void AppendSections(Bytes* file, const DocumentSettings& document,
                    const std::vector<Section>& sections) {
  const uint64_t offset = file->size();
  Append(file, Header(document, sections.size()));
  // The records follow the blocks but must name their absolute positions, so these are noted while
  // the blocks are appended. With the first block at 1000 and sizes of 300 and 200, the positions
  // are 1000 and 1300 and the table starts at 1500.
  std::vector<uint64_t> positions;
  for (const Section& s : sections) {
    positions.push_back(file->size());
    Append(file, s.encoded.block);
  }
  const uint64_t table = file->size();
  // The sum is made in 64 bits and covers the whole finished file. The table and the blocks all
  // start below it, so the 32-bit casts that follow lose nothing.
  if (table + sections.size() * format::kSectionRecordSize + format::kFillerSize +
          format::kTrailerSize >
      UINT32_MAX)
    throw Error("the document would pass 4 GB");
  // Goes back into the header already appended; offset is where that header starts in the file.
  PutU32(file, offset + format::kHeaderTablePosition, static_cast<uint32_t>(table));
  for (size_t i = 0; i < sections.size(); ++i)
    Append(file, Record(sections[i], static_cast<uint32_t>(positions[i])));
  file->insert(file->end(), format::kFillerSize, 0);  // between the table and the trailer
}

void AppendTrailer(Bytes* file) {
  // Compares the final size, trailer included, before the trailer is added.
  if (file->size() + format::kTrailerSize < format::kMinFileSize)
    throw Error("the file would be " + Number(file->size() + format::kTrailerSize) +
                " bytes; the self-check needs at least " + Number(format::kMinFileSize) +
                " (is the stub a viewer stub?)");
  // The trailer's room must exist before the checksum is stored, because StoreChecksum is given
  // the size of the complete file.
  file->insert(file->end(), format::kTrailerSize, 0);
  format::StoreChecksum(file->data(), file->size());
}

}  // namespace

// Copies the stub unchanged and does not stamp it: ParseDocument finds the container without a
// given offset only if StampOffset has already run on the stub. With a single section, the
// document settings are not written at all.
Bytes WriteDocument(const Bytes& stub, const DocumentSettings& document,
                    const std::vector<Section>& sections) {
  CheckLimits(sections);
  Bytes file = stub;
  if (sections.size() == 1)
    AppendOneSection(&file, sections[0]);
  else
    AppendSections(&file, document, sections);
  AppendTrailer(&file);
  return file;
}

// Scans on after the first hit so that a second marker is noticed; found receives the count
// whether or not a position is returned.
std::optional<size_t> FindOffsetStamp(const Bytes& file, size_t within, int* found) {
  size_t end = std::min(within, file.size());
  std::optional<size_t> first;
  int count = 0;
  // The whole stamp has to fit before end, not just its marker. Adding on the left rather than
  // subtracting from end keeps the test right when end is smaller than a stamp.
  for (size_t at = 0; at + format::kDocumentOffsetStampSize <= end; ++at) {
    if (std::memcmp(file.data() + at, format::kDocumentOffsetMarker,
                    format::kDocumentOffsetMarkerSize) != 0)
      continue;
    if (!first) first = at + format::kDocumentOffsetMarkerSize;
    ++count;
  }
  if (found != nullptr) *found = count;
  if (count != 1) return std::nullopt;
  return first;
}

// Stops at the first marker and so accepts files in which FindOffsetStamp would find too many.
// Reading uses this one, stamping the strict one.
std::optional<size_t> FirstOffsetStamp(const Bytes& file) {
  const uint8_t* m = format::kDocumentOffsetMarker;
  auto hit = std::search(file.begin(), file.end(), m, m + format::kDocumentOffsetMarkerSize);
  if (hit == file.end()) return std::nullopt;
  const size_t at = static_cast<size_t>(hit - file.begin()) + format::kDocumentOffsetMarkerSize;
  // A marker at the very end of the file has no room for its 4-byte value, which must not be read.
  if (at + 4 > file.size()) return std::nullopt;
  return at;
}

void StampOffset(Bytes* file, const std::string& path) {
  int found = 0;
  std::optional<size_t> at = FindOffsetStamp(*file, file->size(), &found);
  if (!at)
    throw Error(path, 0, 0,
                found == 0 ? "no DocumentOffset marker: not a viewer stub"
                           : "the DocumentOffset marker occurs " + Number(found) +
                                 " times; the stamp would be ambiguous");
  if (file->size() > UINT32_MAX) throw Error(path, 0, 0, "larger than 4 GB");
  // Stamps the size the file has now, so this must happen before a container is appended. The
  // value overwrites bytes in place and leaves the size as it was.
  PutU32(file, *at, static_cast<uint32_t>(file->size()));
}

namespace {

// Each step of the reading below records what it finds in the ParsedDocument and returns
// whether the reading can go on; a false leaves the document unreadable.

std::string Which(size_t i) {
  // Indexes count from 0 but messages from 1: i = 0 gives "section 1: ".
  return "section " + Number(i + 1) + ": ";
}

// Returns nothing because a bad checksum or a short file does not stop the reading; both are only
// listed. Below kLastBlockFromEnd no sum is made at all and checksum_known stays false.
void CheckChecksum(const Bytes& file, ParsedDocument* d) {
  const uint64_t n = file.size();
  if (n >= format::kLastBlockFromEnd) {
    d->checksum_known = true;
    d->stored_checksum = format::StoredChecksum(file.data(), n);
    d->computed_checksum = format::Checksum(file.data(), n);
    if (d->stored_checksum != d->computed_checksum)
      d->problems.push_back(std::string(kChecksumProblem) + ": the trailer says " +
                            Number(d->stored_checksum) + ", the bytes sum to " +
                            Number(d->computed_checksum));
  }
  if (n < format::kMinFileSize)
    d->problems.push_back("the file has " + Number(n) + " bytes; the self-check needs at least " +
                          Number(format::kMinFileSize));
}

// The DocumentOffset given, or the one stamped in the stub. With several markers the first is
// the stub's: the document lies behind it.
bool TakeOffset(const Bytes& file, std::optional<uint32_t> offset, ParsedDocument* d) {
  // A given offset wins without a search and is not judged here; TakeSectionCount compares it with
  // the file's size. offset_stamped then stays false.
  if (offset) {
    d->offset = *offset;
    return true;
  }
  std::optional<size_t> at = FirstOffsetStamp(file);
  if (!at) {
    d->problems.push_back(
        "no stamped DocumentOffset found (not a selfdoc document, or its stub was changed); give "
        "--offset");
    return false;
  }
  d->offset = GetU32(file, *at);
  d->offset_stamped = true;
  return true;
}

bool TakeSectionCount(const Bytes& file, ParsedDocument* d) {
  const uint64_t n = file.size();
  if (d->offset >= n) {
    d->problems.push_back("DocumentOffset " + Number(d->offset) +
                          " lies at or past the end of the file (" + Number(n) + " bytes)");
    return false;
  }
  // Both layouts keep the count in the same place, so it can be read before the layout is known;
  // ParseContainer then chooses the layout by it.
  d->section_count = file[d->offset + format::kSectionCount];
  if (d->section_count == 0) {
    d->problems.push_back("SectionCount is 0: no document");
    return false;
  }
  if (d->section_count > format::kMaxSections) {
    d->problems.push_back("SectionCount is " + Number(d->section_count) +
                          "; a document holds at most " + Number(format::kMaxSections) +
                          " sections");
    return false;
  }
  return true;
}

// The one-section layout: the block runs from behind the record up to the trailer, whatever
// the record says.
bool ParseOneSection(const Bytes& file, ParsedDocument* d) {
  const uint64_t n = file.size();
  // Widened to 64 bits so that the sums below cannot wrap when the offset is close to 4 GB.
  const uint64_t base = d->offset;
  if (base + format::kOneSectionBlock > n) {
    d->problems.push_back("the section record is cut short by the end of the file");
    return false;
  }
  ParsedSection s;
  ParseRecord(file, static_cast<uint32_t>(base + format::kOneSectionRecord), &s);
  s.block_position = static_cast<uint32_t>(base + format::kOneSectionBlock);
  // Besides reporting a short file, this keeps the subtraction for the block's size from going
  // below zero.
  if (n < base + format::kOneSectionOverhead) {
    d->problems.push_back("the file ends before the block and the trailer (" + Number(n - base) +
                          " bytes behind DocumentOffset, at least " +
                          Number(format::kOneSectionOverhead) + " needed)");
    return false;
  }
  // The size is what remains: 120 bytes more than the overhead behind the offset make a block of
  // 120 bytes, and exactly the overhead makes an empty one.
  const uint64_t size = n - base - format::kOneSectionOverhead;
  // Too large a block ends the reading here and leaves the document unreadable. In the
  // multi-section layout the same excess leaves it readable and only clears opens.
  if (size > format::kSectionBlockSize) {
    d->problems.push_back("the block runs to the trailer and so has " + Number(size) +
                          " bytes; at most " + Number(format::kSectionBlockSize) + " fit");
    return false;
  }
  s.block_size = static_cast<uint32_t>(size);
  if (s.record_block_position != s.block_position || s.record_block_size != size)
    d->notes.push_back("section 1: the record's own block position and size (" +
                       Number(s.record_block_position) + ", " + Number(s.record_block_size) +
                       ") are not the block's; the viewer does not read them");
  TakeBlock(file, &s);
  d->sections.push_back(std::move(s));
  return true;
}

bool ParseHeader(const Bytes& file, ParsedDocument* d) {
  const uint64_t base = d->offset;
  // This one test covers every header field read below.
  if (base + format::kDocumentHeaderSize > file.size()) {
    d->problems.push_back("the document header is cut short by the end of the file");
    return false;
  }
  // Taken as it stands; ParseSectionTable checks it against the file's size before using it.
  d->table_position = GetU32(file, base + format::kHeaderTablePosition);
  d->title = GetField(file, base + format::kHeaderDocumentTitle, format::kDocumentTitleCapacity);
  d->title_colors = GetColors(file, base + format::kHeaderTitleColors);
  d->backdrop_colors = GetColors(file, base + format::kHeaderBackdropColors);
  d->backdrop_char = file[base + format::kHeaderBackdropChar];
  return true;
}

// Where a record's block lies: a block over 50000 bytes is refused, one that runs past the end
// of the file is read as far as it goes (and so lost in part).
void CheckBlockPlace(const ParsedSection& s, size_t i, uint64_t n, ParsedDocument* d) {
  // Reports the first case that fits, so a section gets one message at most. With 1000 bytes and a
  // 4-byte trailer, a block ending at 996 is fine, one ending at 998 runs into the trailer, and
  // one ending at 1001 runs past the file.
  const uint64_t block_end = uint64_t{s.block_position} + s.block_size;
  if (s.block_size > format::kSectionBlockSize)
    d->problems.push_back(Which(i) + "BlockSize " + Number(s.block_size) + " is larger than " +
                          Number(format::kSectionBlockSize));
  else if (block_end > n)
    d->problems.push_back(Which(i) + "the block (" + Number(s.block_size) + " bytes at " +
                          Number(s.block_position) + ") runs past the end of the file");
  else if (block_end > n - format::kTrailerSize)
    d->problems.push_back(Which(i) + "the block runs into the checksum trailer");
  else if (s.block_position < d->offset + format::kDocumentHeaderSize && s.block_size > 0)
    d->notes.push_back(Which(i) + "the block lies in front of the sections' area");
}

bool ParseSectionTable(const Bytes& file, ParsedDocument* d) {
  const uint64_t n = file.size();
  // Computed in 64 bits, as a position near 4 GB plus the records could wrap. Once the table's end
  // is known to lie inside the file, the loop can read every record without further checks, and
  // the record positions fit 32 bits.
  const uint64_t table_end =
      uint64_t{d->table_position} + uint64_t{d->section_count} * format::kSectionRecordSize;
  if (table_end > n) {
    d->problems.push_back("the section table (" + Number(d->section_count) + " records at " +
                          Number(d->table_position) + ") runs past the end of the file");
    return false;
  }
  for (size_t i = 0; i < d->section_count; ++i) {
    ParsedSection s;
    ParseRecord(file, static_cast<uint32_t>(d->table_position + i * format::kSectionRecordSize),
                &s);
    // Here the record's own fields decide where the block is read, unlike in ParseOneSection,
    // which derives both.
    s.block_position = s.record_block_position;
    s.block_size = s.record_block_size;
    CheckBlockPlace(s, i, n, d);
    // A block that is too large is not read or decoded, but its section is still added, so that
    // the numbering holds and ParseDocument can see its size when it sets opens.
    if (s.block_size <= format::kSectionBlockSize) TakeBlock(file, &s);
    d->sections.push_back(std::move(s));
  }
  return true;
}

// What the viewer's line table leaves out of a decoded section.
void CheckLines(size_t i, const DecodedSection& dec, ParsedDocument* d) {
  // Lost lines count as a problem; cut characters and a dropped tail are only notes. The three
  // tests are independent, so one section can get several messages.
  if (dec.lines_in_block > format::kMaxLines)
    d->problems.push_back(Which(i) + "the block holds " + Number(dec.lines_in_block) +
                          " lines; the viewer keeps the first " + Number(format::kMaxLines));
  if (dec.longest_line > format::kStoredLineLength)
    d->notes.push_back(Which(i) + "a line of " + Number(dec.longest_line) +
                       " characters; the viewer keeps " + Number(format::kStoredLineLength) +
                       " of them");
  if (dec.unfinished)
    d->notes.push_back(Which(i) + "text after the last line end; the viewer drops it");
}

bool ParseContainer(const Bytes& file, ParsedDocument* d) {
  if (d->section_count == 1) return ParseOneSection(file, d);
  // ParseHeader has to come first, because it supplies the table_position that ParseSectionTable
  // works from.
  return ParseHeader(file, d) && ParseSectionTable(file, d);
}

}  // namespace

// Lists what is wrong with the file in the result rather than throwing. On an early return,
// readable and opens are both false, while the fields and problems found up to then are kept.
ParsedDocument ParseDocument(const Bytes& file, std::optional<uint32_t> offset) {
  ParsedDocument d;
  if (file.size() > UINT32_MAX) {
    d.problems.push_back("the file is larger than 4 GB");
    return d;
  }
  d.file_size = static_cast<uint32_t>(file.size());
  CheckChecksum(file, &d);
  // Each step relies on the one before: the offset locates the section count, and the count
  // selects the layout. The first that fails skips the rest.
  if (!TakeOffset(file, offset, &d) || !TakeSectionCount(file, &d) || !ParseContainer(file, &d))
    return d;
  d.readable = true;
  // Only the block sizes decide this, so a file with a wrong checksum or a block cut off by the
  // file's end can still have opens set.
  d.opens = std::none_of(d.sections.begin(), d.sections.end(), [](const ParsedSection& s) {
    return s.block_size > format::kSectionBlockSize;
  });
  for (size_t i = 0; i < d.sections.size(); ++i)
    CheckLines(i, d.sections[i].decoded, &d);
  return d;
}

}  // namespace authoring
