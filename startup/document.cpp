// startup/document.cpp - placeholder until the container reader lands.
#include "startup/document.hpp"

namespace startup {

// Gives the document state its starting values and defines the document functions so that they
// read nothing: the void ones have empty bodies, the others return null or an empty view. Nothing
// here moves SectionCount from 0, so a caller's loop from 1 to SectionCount makes no pass.
uint32_t DocumentOffset = 0;
platform::File ProgramFile;
uint8_t SectionCount = 0;
platform::Text<kDocumentTitleCapacity> DocumentTitle;
platform::ColorPair TitleColors = {15, 1};
platform::ColorPair BackdropColors = {7, 1};
uint8_t BackdropChar = 176;
uint8_t PrintEnabled = 0;
platform::ColorPair TextColors = {7, 1};
platform::ColorPair StatusColors = {0, 7};
uint32_t BlockPosition = 0;
uint16_t BlockSize = 0;
uint16_t BlockLength = 0;

void OpenDocument() {}
void ReadDocumentHeader() {}
void ReadSectionBlock() {}
void MakeSectionCurrent(int) {}
void ReleaseCurrentSection() {}
void CloseDocument() {}
const uint8_t* SectionRecordAt(int) {
  return nullptr;
}
platform::TextView SectionTitle(const uint8_t*) {
  return platform::TextView();
}
const uint8_t* CurrentSection() {
  return nullptr;
}
const uint8_t* CurrentSymbols() {
  return nullptr;
}
const uint8_t* SectionBlock() {
  return nullptr;
}
void ReleaseSectionBlock() {}

}  // namespace startup
