// startup/run_sequence.cpp - the program from entry to exit.
//
// The order matters: the self-check comes before the memory test, so a damaged file is
// reported even when memory is short, and memory is tested before anything of the document
// is read. Every orderly end, the refusal for short memory included, exits with code 0.
#include "startup/run_sequence.hpp"

#include "document/document.hpp"
#include "document/document_offset.hpp"
#include "document/self_check.hpp"
#include "kit/console.hpp"
#include "kit/kit.hpp"
#include "kit/program_name.hpp"
#include "kit/text.hpp"
#include "menu/contents.hpp"
#include "menu/pick_list.hpp"
#include "platform/platform.hpp"
#include "startup/arguments.hpp"
#include "startup/text_output.hpp"
#include "viewer/message_box.hpp"
#include "viewer/viewer.hpp"

namespace startup {

void RunSequence(int first_section) {
  platform::CursorOff();
  SelfCheck(platform::ProgramPath(), true);
  if (platform::LargestFreeBlock() < kMinimumFreeBlock) {
    viewer::MessageBox("Insufficient Memory to Execute");
    platform::CursorOn();
    platform::ClearScreen();
    platform::ExitProgram(0);
  }
  OpenDocument();
  CheckSectionAsked(first_section);
  if (SectionCount == 1)
    viewer::ShowSection();
  else
    menu::ContentsScreen(first_section);
  CloseDocument();
  platform::NormalVideo();
  platform::ClearScreen();
  platform::CursorOn();
}

void RunTextSequence(int only_section, bool help) {
  SelfCheck(platform::ProgramPath(), true, false);
  if (platform::LargestFreeBlock() < kMinimumFreeBlock)
    platform::FailProgram(kShortMemoryExit, nullptr, "Insufficient Memory to Execute");
  if (help) {
    WriteHelp();
  } else {
    WriteDocumentText(only_section);
  }
  FinishOutput();
}

namespace {

[[noreturn]] void StartOnScreen(int first_section) {
  platform::SetUpConsole();
  platform::OpenPrinterDevice();
  // Delay needs no calibration: the platform's own clock measures the milliseconds.
  platform::SetUpKit();
  menu::ResetPickListSettings();
  DocumentOffset = StampedDocumentOffset();
  RunSequence(first_section);
  platform::ExitProgram(0);
}

}  // namespace

void StartProgram(int argc, const char* const* argv) {
  platform::SetProgramName(argc > 0 ? argv[0] : nullptr);
  StartOptions options;
  platform::String error;
  if (!ParseArguments(argc, argv, &options, &error)) {
    char message[platform::String::kCapacity + 1];
    for (int i = 0; i < error.length; ++i)
      message[i] = static_cast<char>(error[i]);
    message[error.length] = 0;
    platform::FailProgram(kUsageExit, nullptr, message);
  }
  if (options.Version) {
    WriteVersion();
    FinishOutput();
    platform::ExitProgram(0);
  }
  // Without a screen nothing is taken over: no console, no printer, no kit.
  if (options.Help || options.Text || !platform::StandardOutputIsScreen()) {
    DocumentOffset = StampedDocumentOffset();
    RunTextSequence(options.Section, options.Help);
    platform::ExitProgram(0);
  }
  StartOnScreen(options.Section);
}

}  // namespace startup
