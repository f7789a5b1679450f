// document/document.hpp - the document container inside the program's own file, and its state.
//
// OpenDocument reads the container once at start; ReadSectionBlock reads one section's block
// each time it is shown. The buffers (SectionTable, CurrentSection, SectionBlock) are reached
// only through the accessors below; the block is copied out in pieces.
#pragma once

#include <cstdint>

#include "format/format.hpp"
#include "kit/console.hpp"
#include "kit/text.hpp"
#include "platform/platform.hpp"

namespace startup {

// Exit codes of a refused document (the I/O errors' own numbers are used for failed operations):
// the file ends inside the count, the header or a record; the document lies outside the limits
// of the buffers (no sections, more than format::kMaxSections, a block over
// format::kSectionBlockSize bytes, a table past the end).
constexpr int kShortReadExit = 200;
constexpr int kDamagedDocumentExit = 201;

// The file position of the document: the size of the program part of the file, fixed when the
// program file is built.
extern uint32_t DocumentOffset;

extern platform::File ProgramFile;
extern uint8_t SectionCount;
extern platform::Text<format::kDocumentTitleCapacity> DocumentTitle;
extern platform::ColorPair TitleColors;
extern platform::ColorPair BackdropColors;
extern uint8_t BackdropChar;
extern uint8_t PrintEnabled;  // 0 off, anything else on
extern platform::ColorPair TextColors;
extern platform::ColorPair StatusColors;
extern uint32_t BlockPosition;
extern uint16_t BlockSize;
extern uint16_t BlockLength;

void OpenDocument();
void ReadDocumentHeader();
void ReadSectionBlock();
// Makes record i (1 to SectionCount) of the SectionTable the section to show.
void MakeSectionCurrent(int i);
void ReleaseCurrentSection();
void CloseDocument();

// Record i (1 to SectionCount) of the SectionTable; null when there is no such record.
const uint8_t* SectionRecordAt(int i);
// The title field of a record, at most format::kSectionTitleCapacity characters.
platform::TextView SectionTitle(const uint8_t* record);
// The current section's record (format::kSectionRecordSize bytes), null when there is none.
const uint8_t* CurrentSection();
// The current section's SymbolTable (format::kSymbolCount bytes).
const uint8_t* CurrentSymbols();

// The block read by ReadSectionBlock (BlockLength bytes) is held until released.
bool SectionBlockHeld();
// Copies up to count bytes of the block from offset on; returns how many came (0 past its end
// or when no block is held).
uint16_t CopySectionBlock(uint16_t offset, uint8_t* to, uint16_t count);
void ReleaseSectionBlock();
// Decodes the held block into the LineTable (which must be allocated) and sets LineCount. The
// block is taken out of its buffer a piece at a time, since the buffer may lie where no address
// of ours reaches.
void DecodeSectionBlock();

}  // namespace startup
