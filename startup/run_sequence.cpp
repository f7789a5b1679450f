// startup/run_sequence.cpp - the program from entry to exit.
//
// The order matters: the self-check comes before the memory test, so a damaged file is
// reported even when memory is short, and memory is tested before anything of the document
// is read. Every orderly end, the refusal for short memory included, exits with code 0.
#include "startup/run_sequence.hpp"

#include "menu/contents.hpp"
#include "menu/pick_list.hpp"
#include "platform/console.hpp"
#include "platform/kit.hpp"
#include "platform/printer.hpp"
#include "platform/system.hpp"
#include "startup/document.hpp"
#include "startup/document_offset.hpp"
#include "startup/self_check.hpp"
#include "viewer/message_box.hpp"
#include "viewer/viewer.hpp"

namespace startup {

void RunSequence() {
  platform::CursorOff();
  SelfCheck(platform::ProgramPath(), true);
  if (platform::LargestFreeBlock() < kMinimumFreeBlock) {
    viewer::MessageBox("Insufficient Memory to Execute");
    platform::CursorOn();
    platform::ClearScreen();
    platform::ExitProgram(0);
  }
  OpenDocument();
  if (SectionCount == 1)
    viewer::ShowSection();
  else
    menu::ContentsScreen();
  CloseDocument();
  platform::NormalVideo();
  platform::ClearScreen();
  platform::CursorOn();
}

void StartProgram() {
  platform::SetUpConsole();
  platform::OpenPrinterDevice();
  // Delay needs no calibration: the platform's own clock measures the milliseconds.
  platform::SetUpKit();
  menu::ResetPickListSettings();
  DocumentOffset = StampedDocumentOffset();
  RunSequence();
  platform::ExitProgram(0);
}

}  // namespace startup
