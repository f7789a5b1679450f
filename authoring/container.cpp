// authoring/container.cpp - writing a document file, and reading one as the viewer does.
#include "authoring/container.hpp"

#include <algorithm>
#include <cstring>

#include "authoring/error.hpp"
#include "startup/format.hpp"

namespace authoring {

namespace {

using format::kDocumentOffsetMarker;
using format::kDocumentOffsetMarkerSize;
using format::kOneSectionBlock;
using format::kOneSectionOverhead;
using format::kTrailerSize;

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
  size_t n = std::min(text.size(), static_cast<size_t>(capacity));
  (*out)[at] = static_cast<uint8_t>(n);
  std::memcpy(out->data() + at + 1, text.data(), n);
}

std::string GetField(const Bytes& in, size_t at, int capacity) {
  int n = format::FieldLength(in.data() + at, capacity);
  return std::string(reinterpret_cast<const char*>(in.data() + at + 1), static_cast<size_t>(n));
}

Bytes Record(const Section& section, uint32_t block_position) {
  Bytes record(kRecordSize, 0);
  PutField(&record, format::kRecordTitle, section.settings.title, kSectionTitleCapacity);
  std::copy(section.encoded.symbols.begin(), section.encoded.symbols.end(),
            record.begin() + format::kRecordSymbols);
  PutU32(&record, format::kRecordBlockPosition, block_position);
  PutU16(&record, format::kRecordBlockSize, static_cast<uint16_t>(section.encoded.block.size()));
  record[format::kRecordPrintEnabled] = section.settings.print_enabled;
  PutColors(&record, format::kRecordTextColors, section.settings.text_colors);
  PutColors(&record, format::kRecordStatusColors, section.settings.status_colors);
  return record;
}

void ParseRecord(const Bytes& file, uint32_t at, ParsedSection* s) {
  s->record_position = at;
  s->title = GetField(file, at + format::kRecordTitle, kSectionTitleCapacity);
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
  uint64_t begin = std::min<uint64_t>(s->block_position, file.size());
  uint64_t end = std::min<uint64_t>(begin + s->block_size, file.size());
  s->block.assign(file.begin() + static_cast<ptrdiff_t>(begin),
                  file.begin() + static_cast<ptrdiff_t>(end));
  s->decoded = DecodeBlock(s->block.data(), s->block.size(), s->symbols);
}

std::string Number(uint64_t v) {
  return std::to_string(v);
}

}  // namespace

uint32_t Checksum(const Bytes& file) {
  if (file.size() < format::kLastBlockFromEnd) throw Error("too short for a checksum");
  return format::Checksum(file.data(), file.size());
}

Bytes WriteDocument(const Bytes& stub, const DocumentSettings& document,
                    const std::vector<Section>& sections) {
  if (sections.empty()) throw Error("a document needs at least one section");
  if (sections.size() > static_cast<size_t>(kMaxSections))
    throw Error(Number(sections.size()) + " sections; a document holds at most 250");
  for (const Section& s : sections)
    if (s.encoded.block.size() > kMaxBlockSize)
      throw Error("a section's block is larger than 50000 bytes");
  uint64_t offset = stub.size();
  Bytes file = stub;
  if (sections.size() == 1) {
    const Section& s = sections[0];
    file.push_back(1);
    Bytes record = Record(s, static_cast<uint32_t>(offset + kOneSectionBlock));
    file.insert(file.end(), record.begin(), record.end());
    file.insert(file.end(), s.encoded.block.begin(), s.encoded.block.end());
  } else {
    Bytes header(kHeaderSize, 0);
    header[format::kSectionCount] = static_cast<uint8_t>(sections.size());
    PutField(&header, format::kHeaderDocumentTitle, document.title, kDocumentTitleCapacity);
    PutColors(&header, format::kHeaderTitleColors, document.title_colors);
    PutColors(&header, format::kHeaderBackdropColors, document.backdrop_colors);
    header[format::kHeaderBackdropChar] = document.backdrop_char;
    file.insert(file.end(), header.begin(), header.end());
    std::vector<uint64_t> positions;
    for (const Section& s : sections) {
      positions.push_back(file.size());
      file.insert(file.end(), s.encoded.block.begin(), s.encoded.block.end());
    }
    uint64_t table = file.size();
    if (table + sections.size() * kRecordSize + format::kFillerSize + kTrailerSize > UINT32_MAX)
      throw Error("the document would pass 4 GB");
    PutU32(&file, offset + format::kHeaderTablePosition, static_cast<uint32_t>(table));
    for (size_t i = 0; i < sections.size(); ++i) {
      Bytes record = Record(sections[i], static_cast<uint32_t>(positions[i]));
      file.insert(file.end(), record.begin(), record.end());
    }
    file.insert(file.end(), format::kFillerSize, 0);  // between the table and the trailer
  }
  if (file.size() + kTrailerSize < kMinFileSize)
    throw Error("the file would be " + Number(file.size() + kTrailerSize) +
                " bytes; the self-check needs at least 1029 (is the stub a viewer stub?)");
  file.insert(file.end(), kTrailerSize, 0);
  format::StoreChecksum(file.data(), file.size());
  return file;
}

std::optional<size_t> FindOffsetStamp(const Bytes& file, size_t within, int* found) {
  size_t end = std::min(within, file.size());
  std::optional<size_t> first;
  int count = 0;
  for (size_t at = 0; at + format::kDocumentOffsetStampSize <= end; ++at) {
    if (std::memcmp(file.data() + at, kDocumentOffsetMarker, kDocumentOffsetMarkerSize) != 0)
      continue;
    if (!first) first = at + kDocumentOffsetMarkerSize;
    ++count;
  }
  if (found != nullptr) *found = count;
  if (count != 1) return std::nullopt;
  return first;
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
  PutU32(file, *at, static_cast<uint32_t>(file->size()));
}

ParsedDocument ParseDocument(const Bytes& file, std::optional<uint32_t> offset) {
  ParsedDocument d;
  if (file.size() > UINT32_MAX) {
    d.problems.push_back("the file is larger than 4 GB");
    return d;
  }
  const uint64_t n = file.size();
  d.file_size = static_cast<uint32_t>(n);
  if (n >= format::kLastBlockFromEnd) {
    d.checksum_known = true;
    d.stored_checksum = format::StoredChecksum(file.data(), n);
    d.computed_checksum = format::Checksum(file.data(), n);
    if (d.stored_checksum != d.computed_checksum)
      d.problems.push_back("the checksum does not hold: the trailer says " +
                           Number(d.stored_checksum) + ", the bytes sum to " +
                           Number(d.computed_checksum));
  }
  if (n < kMinFileSize)
    d.problems.push_back("the file has " + Number(n) +
                         " bytes; the self-check needs at least 1029");

  if (offset) {
    d.offset = *offset;
  } else {
    // The stamp lies in the stub, in front of the document; the first marker is the stub's.
    int found = 0;
    std::optional<size_t> at = FindOffsetStamp(file, file.size(), &found);
    if (!at && found > 1) {
      const uint8_t* m = kDocumentOffsetMarker;
      auto hit = std::search(file.begin(), file.end(), m, m + kDocumentOffsetMarkerSize);
      at = static_cast<size_t>(hit - file.begin()) + kDocumentOffsetMarkerSize;
    }
    if (!at) {
      d.problems.push_back(
          "no stamped DocumentOffset found (not a selfdoc document, or its "
          "stub was changed); give --offset");
      return d;
    }
    d.offset = GetU32(file, *at);
    d.offset_stamped = true;
  }
  const uint64_t base = d.offset;
  if (base >= n) {
    d.problems.push_back("DocumentOffset " + Number(base) + " lies at or past the end of the " +
                         "file (" + Number(n) + " bytes)");
    return d;
  }
  d.section_count = file[base + format::kSectionCount];
  if (d.section_count == 0) {
    d.problems.push_back("SectionCount is 0: no document");
    return d;
  }
  if (d.section_count > kMaxSections) {
    d.problems.push_back("SectionCount is " + Number(d.section_count) +
                         "; a document holds at most 250 sections");
    return d;
  }

  if (d.section_count == 1) {
    if (base + kOneSectionBlock > n) {
      d.problems.push_back("the section record is cut short by the end of the file");
      return d;
    }
    ParsedSection s;
    ParseRecord(file, static_cast<uint32_t>(base + format::kOneSectionRecord), &s);
    s.block_position = static_cast<uint32_t>(base + kOneSectionBlock);
    if (n < base + kOneSectionOverhead) {
      d.problems.push_back("the file ends before the block and the trailer (" + Number(n - base) +
                           " bytes behind DocumentOffset, at least 72 needed)");
      return d;
    }
    uint64_t size = n - base - kOneSectionOverhead;
    if (size > kMaxBlockSize) {
      d.problems.push_back("the block runs to the trailer and so has " + Number(size) +
                           " bytes; at most 50000 fit");
      return d;
    }
    s.block_size = static_cast<uint32_t>(size);
    if (s.record_block_position != s.block_position || s.record_block_size != size)
      d.notes.push_back("section 1: the record's own block position and size (" +
                        Number(s.record_block_position) + ", " + Number(s.record_block_size) +
                        ") are not the block's; the viewer does not read them");
    TakeBlock(file, &s);
    d.sections.push_back(std::move(s));
  } else {
    if (base + kHeaderSize > n) {
      d.problems.push_back("the document header is cut short by the end of the file");
      return d;
    }
    d.table_position = GetU32(file, base + format::kHeaderTablePosition);
    d.title = GetField(file, base + format::kHeaderDocumentTitle, kDocumentTitleCapacity);
    d.title_colors = GetColors(file, base + format::kHeaderTitleColors);
    d.backdrop_colors = GetColors(file, base + format::kHeaderBackdropColors);
    d.backdrop_char = file[base + format::kHeaderBackdropChar];
    uint64_t table_end = uint64_t{d.table_position} + uint64_t{d.section_count} * kRecordSize;
    if (table_end > n) {
      d.problems.push_back("the section table (" + Number(d.section_count) + " records at " +
                           Number(d.table_position) + ") runs past the end of the file");
      return d;
    }
    for (int i = 0; i < d.section_count; ++i) {
      ParsedSection s;
      ParseRecord(file, static_cast<uint32_t>(d.table_position + i * kRecordSize), &s);
      s.block_position = s.record_block_position;
      s.block_size = s.record_block_size;
      std::string which = "section " + Number(i + 1) + ": ";
      uint64_t block_end = uint64_t{s.block_position} + s.block_size;
      if (s.block_size > kMaxBlockSize)
        d.problems.push_back(which + "BlockSize " + Number(s.block_size) + " is larger than 50000");
      else if (block_end > n)
        d.problems.push_back(which + "the block (" + Number(s.block_size) + " bytes at " +
                             Number(s.block_position) + ") runs past the end of the file");
      else if (block_end > n - kTrailerSize)
        d.problems.push_back(which + "the block runs into the checksum trailer");
      else if (s.block_position < base + kHeaderSize && s.block_size > 0)
        d.notes.push_back(which + "the block lies in front of the sections' area");
      if (s.block_size <= kMaxBlockSize) TakeBlock(file, &s);
      d.sections.push_back(std::move(s));
    }
  }
  d.readable = true;
  for (size_t i = 0; i < d.sections.size(); ++i) {
    const DecodedSection& dec = d.sections[i].decoded;
    std::string which = "section " + Number(i + 1) + ": ";
    if (dec.lines_in_block > kMaxLines)
      d.problems.push_back(which + "the block holds " + Number(dec.lines_in_block) +
                           " lines; the viewer keeps the first 790");
    if (dec.longest_line > kStoredLineLength)
      d.notes.push_back(which + "a line of " + Number(dec.longest_line) +
                        " characters; the viewer keeps 81 of them");
    if (dec.unfinished)
      d.notes.push_back(which + "text after the last line end; the viewer drops it");
  }
  return d;
}

}  // namespace authoring
