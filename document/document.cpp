// document/document.cpp - reading the document container from the program's own file.
//
// Every operation on ProgramFile is tested as soon as it returns; a failure ends the program
// with the I/O error's number. The only read that may come up short is the block read: a block
// that runs past the end of the file is decoded as far as it goes. Documents outside the
// buffers' limits are refused before a byte is written beyond a buffer.
#include "document/document.hpp"

#include "decode/decoder.hpp"
#include "platform/platform.hpp"

namespace startup {

uint32_t DocumentOffset = 0;
platform::File ProgramFile;
uint8_t SectionCount = 0;
platform::Text<format::kDocumentTitleCapacity> DocumentTitle;
platform::ColorPair TitleColors = {15, 1};
platform::ColorPair BackdropColors = {7, 1};
uint8_t BackdropChar = 176;
uint8_t PrintEnabled = 0;
platform::ColorPair TextColors = {7, 1};
platform::ColorPair StatusColors = {0, 7};
uint32_t BlockPosition = 0;
uint16_t BlockSize = 0;
uint16_t BlockLength = 0;

namespace {

constexpr int kDocumentTitleField = format::FieldSize(format::kDocumentTitleCapacity);
// The one-section block runs from behind the record to the trailer.

uint8_t* section_table_ = nullptr;
uint8_t* current_section_ = nullptr;
// The block lives in a far block, which a DOS build keeps in a segment of its own.
platform::FarBlock section_block_;
uint32_t table_position_ = 0;

void Check(int error) {
  if (error != 0) platform::FailProgram(error, platform::ProgramPath(), nullptr);
}

[[noreturn]] void Refuse(const char* message) {
  platform::FailProgram(kDamagedDocumentExit, platform::ProgramPath(), message);
}

void ReadExactly(void* buffer, uint32_t count) {
  uint32_t got = 0;
  Check(platform::ReadBlock(ProgramFile, buffer, count, &got));
  if (got != count)
    platform::FailProgram(kShortReadExit, platform::ProgramPath(),
                          "the document is cut short (the file ends inside it)");
}

uint8_t ReadByte() {
  uint8_t b = 0;
  ReadExactly(&b, 1);
  return b;
}

uint32_t FileSizeOf() {
  uint32_t size = 0;
  Check(platform::FileSize(ProgramFile, &size));
  return size;
}

void ReleaseBlockOf(uint8_t** block) {
  if (*block != nullptr) platform::ReleaseBlock(*block);
  *block = nullptr;
}

// A colour pair as stored: foreground, then background.
platform::ColorPair ColorsAt(const uint8_t* p) {
  return {p[0], p[1]};
}

void CopySectionSettings(const uint8_t* record) {
  PrintEnabled = record[format::kRecordPrintEnabled];
  TextColors = ColorsAt(record + format::kRecordTextColors);
  StatusColors = ColorsAt(record + format::kRecordStatusColors);
}

}  // namespace

void OpenDocument() {
  // A run opens its document once; the buffers of an earlier run are not ours any more.
  section_table_ = nullptr;
  current_section_ = nullptr;
  section_block_ = platform::FarBlock();

  Check(platform::OpenForReading(platform::ProgramPath(), &ProgramFile));
  Check(platform::SeekTo(ProgramFile, DocumentOffset));
  SectionCount = ReadByte();
  if (SectionCount == 0) Refuse("the document has no sections (its section count is 0)");
  if (SectionCount > format::kMaxSections) Refuse("the document has more than 250 sections");
  if (SectionCount > 1) {
    ReadDocumentHeader();
    return;
  }

  current_section_ = static_cast<uint8_t*>(platform::AllocateBlock(format::kSectionRecordSize));
  ReadExactly(current_section_, format::kSectionRecordSize);
  CopySectionSettings(current_section_);
  // The record's own block position and size are not read in this layout.
  Check(platform::FilePosition(ProgramFile, &BlockPosition));
  uint32_t size = FileSizeOf();
  if (size < DocumentOffset || size - DocumentOffset < format::kOneSectionOverhead)
    Refuse("the document is cut short (no room for its block and checksum)");
  uint32_t block_size = size - DocumentOffset - format::kOneSectionOverhead;
  if (block_size > format::kSectionBlockSize)
    Refuse("the section's block is larger than 50000 bytes");
  BlockSize = static_cast<uint16_t>(block_size);
  ReadSectionBlock();
}

void ReadDocumentHeader() {
  // The table takes only the records there are: where data must fit in one small segment,
  // a full table beside the menu's items would crowd out everything else.
  const uint32_t table_size = uint32_t{SectionCount} * format::kSectionRecordSize;
  // The table is read whole below, or the program ends: it needs no clearing first.
  section_table_ = static_cast<uint8_t*>(platform::AllocateBlock(table_size));

  uint8_t position[format::kHeaderDocumentTitle - format::kHeaderTablePosition];
  ReadExactly(position, sizeof position);
  table_position_ = format::U32At(position);
  uint8_t title[kDocumentTitleField];
  ReadExactly(title, kDocumentTitleField);
  DocumentTitle.Assign(platform::FieldText(title, format::kDocumentTitleCapacity));
  TitleColors.fg = ReadByte();
  TitleColors.bg = ReadByte();
  BackdropColors.fg = ReadByte();
  BackdropColors.bg = ReadByte();
  BackdropChar = ReadByte();

  uint32_t size = FileSizeOf();
  if (table_position_ > size || size - table_position_ < table_size)
    Refuse("the document's section table lies beyond the end of the file");
  Check(platform::SeekTo(ProgramFile, table_position_));
  // The records lie end to end: one read takes them all.
  ReadExactly(section_table_, table_size);
  for (int i = 1; i <= SectionCount; ++i)
    if (format::U16At(SectionRecordAt(i) + format::kRecordBlockSize) > format::kSectionBlockSize)
      Refuse("a section's block is larger than 50000 bytes");
}

void ReadSectionBlock() {
  // Checked here too, since the block buffer holds exactly 50000 bytes.
  if (BlockSize > format::kSectionBlockSize) Refuse("a section's block is larger than 50000 bytes");
  ReleaseSectionBlock();
  section_block_ = platform::AllocateFarBlock(format::kSectionBlockSize);
  Check(platform::SeekTo(ProgramFile, BlockPosition));
  // A read that ends at the end of the file leaves a block that is decoded as far as it goes.
  uint32_t got = 0;
  Check(platform::ReadToFar(ProgramFile, section_block_, 0, BlockSize, &got));
  BlockLength = static_cast<uint16_t>(got);
}

void MakeSectionCurrent(int i) {
  const uint8_t* record = SectionRecordAt(i);
  if (record == nullptr) return;
  ReleaseCurrentSection();
  current_section_ = static_cast<uint8_t*>(platform::AllocateBlock(format::kSectionRecordSize));
  for (int k = 0; k < format::kSectionRecordSize; ++k)
    current_section_[k] = record[k];
  CopySectionSettings(current_section_);
  BlockPosition = format::U32At(current_section_ + format::kRecordBlockPosition);
  BlockSize = format::U16At(current_section_ + format::kRecordBlockSize);
}

void ReleaseCurrentSection() {
  ReleaseBlockOf(&current_section_);
}

void CloseDocument() {
  Check(platform::CloseFile(&ProgramFile));
}

const uint8_t* SectionRecordAt(int i) {
  if (section_table_ == nullptr || i < 1 || i > SectionCount) return nullptr;
  return section_table_ + (i - 1) * format::kSectionRecordSize;
}

platform::TextView SectionTitle(const uint8_t* record) {
  if (record == nullptr) return platform::TextView();
  return platform::FieldText(record + format::kRecordTitle, format::kSectionTitleCapacity);
}

const uint8_t* CurrentSection() {
  return current_section_;
}

const uint8_t* CurrentSymbols() {
  return current_section_ == nullptr ? nullptr : current_section_ + format::kRecordSymbols;
}

bool SectionBlockHeld() {
  return section_block_.id != 0;
}

uint16_t CopySectionBlock(uint16_t offset, uint8_t* to, uint16_t count) {
  if (section_block_.id == 0 || offset >= BlockLength) return 0;
  const uint16_t n = BlockLength - offset < count ? BlockLength - offset : count;
  platform::CopyFromFar(section_block_, offset, to, n);
  return n;
}

void DecodeSectionBlock() {
  decode::NibbleDecoder decoder;
  decode::StartSection(&decoder, CurrentSymbols());
  // Pieces as large as the stack bears: each costs a copy's set-up and a few nibbles taken
  // one by one at its end.
  uint8_t piece[1024];
  uint16_t at = 0;
  for (;;) {
    const uint16_t n = CopySectionBlock(at, piece, sizeof piece);
    if (n == 0) break;
    decode::DecodePiece(&decoder, piece, n);
    at = static_cast<uint16_t>(at + n);
  }
}

void ReleaseSectionBlock() {
  platform::ReleaseFarBlock(section_block_);
  section_block_ = platform::FarBlock();
}

}  // namespace startup
