// platform/browser/system.cpp - the module's entry from the page, its name and its exits.
//
// The page calls selfdoc_start once per run (again and again while asyncify rewinds a wait);
// the program's name is the page's file name, which the page writes into the module first, as
// UTF-8 and as the screen shows it (code page 437, "?" for what it lacks).
#include "platform/browser/browser.hpp"
#include "platform/platform.hpp"

int main(int argc, char** argv);

namespace {

constexpr int kNameCapacity = 256;
char program_path_[kNameCapacity] = "selfdoc.html";
char screen_name_[kNameCapacity] = "selfdoc.html";
char text_option_[] = "--text";
char* arguments_[3];

}  // namespace

// Where the page writes the file name (UTF-8, ended by 0) before the run starts.
extern "C" __attribute__((export_name("selfdoc_name"))) char* SelfdocName() {
  return program_path_;
}

extern "C" __attribute__((export_name("selfdoc_screen_name"))) char* SelfdocScreenName() {
  return screen_name_;
}

// asyncify keeps the unwound stack here: a header of two pointers, then the frames.
alignas(8) uint8_t asyncify_stack_[16384];
extern "C" __attribute__((export_name("selfdoc_async_stack"))) uint8_t* AsyncStack() {
  return asyncify_stack_;
}

extern "C" __attribute__((export_name("selfdoc_start"))) int SelfdocStart() {
  program_path_[kNameCapacity - 1] = 0;
  screen_name_[kNameCapacity - 1] = 0;
  int argc = 0;
  arguments_[argc++] = program_path_;
  if (browser::TextRun() != 0) arguments_[argc++] = text_option_;
  arguments_[argc] = nullptr;
  platform::ExitProgram(main(argc, arguments_));
}

namespace platform {

const char* ProgramPath() {
  return program_path_;
}

// The page shows the name as text, never as markup or commands.
const char* ShownProgramName() {
  return program_path_;
}

const char* ScreenProgramName() {
  return screen_name_;
}

const char* TargetName() {
  return "html";
}

void ExitProgram(int code) {
  browser::EndProgram(code, "", 0);
  __builtin_unreachable();
}

void SayOnStandardError(const char* message) {
  static char line[512];
  int n = 0;
  const char* parts[] = {program_path_, ": ", message};
  for (const char* text : parts)
    for (int i = 0; text[i] != 0 && n < static_cast<int>(sizeof line); ++i)
      line[n++] = text[i];
  browser::Remark(line, n);
}

void FailProgram(int code, const char* file, const char* message) {
  // One line, as a terminal's standard error would show it: "<program>: <file>: <message>".
  static char line[512];
  int n = 0;
  auto add = [&n](const char* text) {
    for (int i = 0; text[i] != 0 && n < static_cast<int>(sizeof line) - 1; ++i)
      line[n++] = text[i];
  };
  add(program_path_);
  add(": ");
  if (file != nullptr) {
    add(file);
    add(": ");
  }
  add(message != nullptr ? message : FileErrorText(code));
  browser::EndProgram(code, line, n);
  __builtin_unreachable();
}

}  // namespace platform
