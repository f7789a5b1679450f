// platform/headless/headless.cpp - the headless backend: virtual screen, scripted input,
// virtual clock, captured printer, settable memory and faults on demand.
//
// The program's ways out (ExitProgram, FailProgram, an empty script) jump back to RunProgram,
// so a test sees the exit code and the screen as the program left them.
#include "platform/headless/headless.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "format/cp437.hpp"
#include "kit/console.hpp"
#include "kit/escape.hpp"
#include "kit/kit.hpp"
#include "kit/program_name.hpp"
#include "kit/screen.hpp"
#include "platform/headless/faults.hpp"
#include "platform/platform.hpp"
#include "platform/posix/screen_name.hpp"

namespace headless {

namespace {

// One scripted moment. A button change carries its state in buttons and leaves event empty; an
// input event carries event and a buttons of 0 that nobody reads, so is_buttons has to be checked
// first.
struct Event {
  uint64_t at_ms;
  bool is_buttons;  // a change of the held buttons rather than an event GetKey reads
  platform::InputEvent event;
  uint8_t buttons;
};

// Everything the double remembers between calls, in one instance shared by the test's functions
// and the platform services. A new field needs its starting value here and again in Reset, or one
// test's setting leaks into the next.
struct State {
  std::vector<Event> script;  // in the order pushed; taken from the front
  uint64_t now_ms = 0;
  uint8_t buttons = 0;
  int mouse_resets = 0;
  bool color = true;
  int screen_rows = 25;
  bool mouse = true;
  uint8_t start_attr = 0x07;
  uint32_t largest_free = 600000;
  std::set<void*> blocks;
  std::string program_path = "/nonexistent/selfdoc-test";
  bool printer_ready = true;
  int printer_fail_at = 0;
  bool job_open = false;
  std::vector<uint8_t> job;
  std::vector<std::vector<uint8_t>> jobs;
  std::string printer_error;
  // A count of 0 means no fault is armed. The error beside it matters only while the count is
  // above 0, so Reset clears the count alone.
  int read_fail_at = 0;
  int read_fail_error = 0;
  int write_fail_at = 0;
  int write_fail_error = 0;
  std::string error_output;
  std::string standard_output;
  bool output_is_screen = true;
  platform::TextEncoding encoding = platform::TextEncoding::kUtf8;
  std::function<void()> wait_hook;
  std::function<void()> present_hook;
  // The core's scroll hint for the next Present, and the one the last Present had.
  bool hint_pending = false;
  int hint = 0;
  bool shown_hinted = false;
  int shown_hint = 0;
  bool running = false;
  int exit_code = 0;
  std::jmp_buf exit_jump;
};

State& S() {
  static State state;
  return state;
}

// Button changes whose time has come take effect.
void ApplyButtons() {
  // The whole script is searched, not just its front, so a due button change takes effect even
  // behind a key that is still to come. Where several are due, the one pushed last wins whatever
  // its time: changes pushed for 50 and then for 20 leave the second one's buttons at time 60, so
  // push them in time order.
  State& s = S();
  for (auto it = s.script.begin(); it != s.script.end();) {
    if (it->is_buttons && it->at_ms <= s.now_ms) {
      s.buttons = it->buttons;
      it = s.script.erase(it);
    } else {
      ++it;
    }
  }
}

[[noreturn]] void Leave(int code) {
  State& s = S();
  // The jump buffer is only good while RunProgram is on the stack, so a way out taken outside it
  // stops the test with a message.
  if (!s.running) {
    std::fprintf(stderr, "headless: the program ended (code %d) outside RunProgram\n", code);
    std::abort();
  }
  s.exit_code = code;
  // The frames between here and RunProgram are dropped without running destructors, so nothing on
  // the way may hold an object that needs one. FailProgram's temporary strings are gone before it
  // calls Leave.
  std::longjmp(s.exit_jump, 1);
}

int ReadFault() {
  State& s = S();
  if (s.read_fail_at == 0) return 0;
  // Counts down to a single fault: after FailReadAt(3, 5) two reads go through, the third gets
  // error 5, and the count of 0 then leaves later reads alone.
  if (--s.read_fail_at == 0) return s.read_fail_error;
  return 0;
}

int WriteFault() {
  State& s = S();
  if (s.write_fail_at == 0) return 0;
  if (--s.write_fail_at == 0) return s.write_fail_error;
  return 0;
}

bool IsMouseMove(const platform::InputEvent& e) {
  return e.kind == platform::EventKind::kKey && e.code >= platform::key::kMouseUp &&
         e.code <= platform::key::kMouseRight;
}

}  // namespace

void Reset() {
  State& s = S();
  for (void* block : s.blocks)
    std::free(block);
  s.blocks.clear();
  s.script.clear();
  s.now_ms = 0;
  s.buttons = 0;
  s.mouse_resets = 0;
  s.color = true;
  s.screen_rows = 25;
  s.mouse = true;
  s.start_attr = 0x07;
  s.largest_free = 600000;
  s.program_path = "/nonexistent/selfdoc-test";
  s.printer_ready = true;
  s.printer_fail_at = 0;
  s.job_open = false;
  s.job.clear();
  s.jobs.clear();
  s.printer_error.clear();
  s.read_fail_at = 0;
  s.write_fail_at = 0;
  s.error_output.clear();
  s.standard_output.clear();
  s.output_is_screen = true;
  s.encoding = platform::TextEncoding::kUtf8;
  s.wait_hook = nullptr;
  s.present_hook = nullptr;
  s.hint_pending = false;
  s.shown_hinted = false;
  platform::SetProgramName(nullptr);
  // The hooks connect the counters to the shared POSIX file services; without them FailReadAt and
  // FailWriteAt would count nothing.
  platform::posix::SetReadFaultHook(&ReadFault);
  platform::posix::SetWriteFaultHook(&WriteFault);
  for (int row = 1; row <= platform::kRows; ++row)
    for (int column = 1; column <= platform::kColumns; ++column)
      platform::CellAt(column, row) = platform::Cell{' ', 0x07};
  platform::Cursor() = platform::CursorState{};
  platform::ClearTouched();
  // The set-up calls come last, so that whatever they ask of the backend is answered from the
  // restored state.
  platform::SetUpConsole();
  platform::SetUpKit();
}

// Only the error output and the exit code start afresh; the script, the clock, the screen and the
// standard output carry over from one run to the next. The blocks are freed on both ways out, so
// BlocksInUse is 0 afterwards and a check for leaks has to be made inside body.
int RunProgram(const std::function<void()>& body) {
  State& s = S();
  s.error_output.clear();
  s.exit_code = 0;
  s.running = true;
  // setjmp gives 0 the first time and body runs; Leave's longjmp comes back here with 1, which
  // skips body and goes on to the clean-up. The exit code lives in the static state rather than in
  // a local variable, so it survives the jump.
  if (setjmp(s.exit_jump) == 0) body();
  s.running = false;
  for (void* block : s.blocks)
    std::free(block);
  s.blocks.clear();
  return s.exit_code;
}

const std::string& ErrorOutput() {
  return S().error_output;
}

const std::string& StandardOutput() {
  return S().standard_output;
}

void SetStandardOutputIsScreen(bool screen) {
  S().output_is_screen = screen;
}

void SetOutputEncoding(platform::TextEncoding encoding) {
  S().encoding = encoding;
}

void PushKey(platform::KeyCode key, uint64_t at_ms) {
  Event e{at_ms, false, {platform::EventKind::kKey, key}, 0};
  S().script.push_back(e);
}

void PushChar(uint8_t c, uint64_t at_ms) {
  S().script.push_back(Event{at_ms, false, {platform::EventKind::kChar, c}, 0});
}

void PushKeys(const std::vector<platform::KeyCode>& keys) {
  for (platform::KeyCode k : keys)
    PushKey(k);
}

void TypeLine(const std::string& cp437_text) {
  // The unsigned type matters: with a signed char, bytes from 128 up would be negative and fail
  // the test below. Byte 130 becomes a kChar event, 'A' (65) a kKey event.
  for (unsigned char c : cp437_text) {
    Event e{0, false, {c >= 128 ? platform::EventKind::kChar : platform::EventKind::kKey, c}, 0};
    S().script.push_back(e);
  }
  PushKey(platform::key::kEnter);
}

void SetButtonsAt(uint8_t buttons, uint64_t at_ms) {
  S().script.push_back(Event{at_ms, true, {}, buttons});
  // Applied at once, so that a change for time 0, or for a time already past, holds without
  // waiting for the program's next call.
  ApplyButtons();
}

// Counts input events, those still in the future included, and leaves out button changes.
int PendingEvents() {
  int n = 0;
  for (const Event& e : S().script)
    n += e.is_buttons ? 0 : 1;
  return n;
}

int MouseResets() {
  return S().mouse_resets;
}
void SetScreenRows(int rows) {
  // Changes only what DisplayRows answers; the cells keep their kRows rows.
  S().screen_rows = rows;
}
void SetColorDisplay(bool color) {
  S().color = color;
  // The kit is set up after the value has changed, so that its set-up meets the new answer.
  platform::SetUpKit();
}
void SetMousePresent(bool present) {
  S().mouse = present;
  platform::SetUpKit();
}
void SetStartAttr(uint8_t attr) {
  S().start_attr = attr;
  platform::SetUpConsole();
}
uint64_t NowMs() {
  return S().now_ms;
}
void SetLargestFreeBlock(uint32_t bytes) {
  S().largest_free = bytes;
}
uint32_t BlocksInUse() {
  return static_cast<uint32_t>(S().blocks.size());
}
void SetProgramPath(const std::string& path) {
  S().program_path = path;
}
void SetPrinterReady(bool ready) {
  S().printer_ready = ready;
}
void FailPrinterSendAt(int nth) {
  S().printer_fail_at = nth;
}
const std::vector<std::vector<uint8_t>>& PrintJobs() {
  return S().jobs;
}

void SetWaitHook(std::function<void()> hook) {
  S().wait_hook = std::move(hook);
}

void SetPresentHook(std::function<void()> hook) {
  S().present_hook = std::move(hook);
}

// rows is written only when the result is true; otherwise the caller's value stays as it was.
bool PresentHint(int* rows) {
  if (S().shown_hinted) *rows = S().shown_hint;
  return S().shown_hinted;
}

void FailReadAt(int nth, int error) {
  S().read_fail_at = nth;
  S().read_fail_error = error;
}

void FailWriteAt(int nth, int error) {
  S().write_fail_at = nth;
  S().write_fail_error = error;
}

std::string Row(int row) {
  return RowText(row, 1, platform::kColumns);
}

std::string RowText(int row, int column, int length) {
  std::string out;
  // Text running past the right edge is cut off, so RowText(1, 78, 10) gives the three characters
  // of columns 78 to 80. The left edge is not checked: column must be at least 1.
  for (int c = column; c < column + length && c <= platform::kColumns; ++c)
    out.push_back(static_cast<char>(platform::CellAt(c, row).ch));
  return out;
}

uint8_t Char(int column, int row) {
  return platform::CellAt(column, row).ch;
}
uint8_t Attr(int column, int row) {
  return platform::CellAt(column, row).attr;
}
uint8_t Fg(int column, int row) {
  return Attr(column, row) & 0x0F;
}
uint8_t Bg(int column, int row) {
  // The background is the whole upper half of the byte: 0x1E gives background 1 and foreground 14.
  return Attr(column, row) >> 4;
}

std::string Dump() {
  std::string out = "screen:\n";
  for (int row = 1; row <= platform::kRows; ++row) {
    char line[8];
    std::snprintf(line, sizeof line, "%2d|", row);
    out += line;
    for (int c = 1; c <= platform::kColumns; ++c) {
      char glyph[4];
      int n = platform::Cp437ToUtf8(Char(c, row), glyph);
      // Only the n bytes reported are taken, since a character's length varies and the buffer is
      // not read as a terminated string.
      out.append(glyph, static_cast<size_t>(n));
    }
    out += "|\n";
  }
  out += "attributes (background, foreground):\n";
  static const char kHex[] = "0123456789ABCDEF";
  for (int row = 1; row <= platform::kRows; ++row) {
    char line[8];
    std::snprintf(line, sizeof line, "%2d|", row);
    out += line;
    for (int c = 1; c <= platform::kColumns; ++c) {
      // Background first, so that each pair of digits reads as the attribute byte itself: 0x1E is
      // shown as 1E.
      out.push_back(kHex[Bg(c, row)]);
      out.push_back(kHex[Fg(c, row)]);
    }
    out += "|\n";
  }
  const platform::CursorState& cursor = platform::Cursor();
  char tail[64];
  std::snprintf(tail, sizeof tail, "cursor: column %d, row %d, %s\n", cursor.column, cursor.row,
                cursor.shape == platform::CursorShape::kHidden ? "hidden" : "shown");
  out += tail;
  return out;
}

}  // namespace headless

// --- The backend seam.
namespace platform {

uint8_t StartScreen() {
  return headless::S().start_attr;
}
bool DisplayHasColor() {
  return headless::S().color;
}
bool MouseInstalled() {
  return headless::S().mouse;
}
void HintScroll(int rows) {
  // The hint is held until the next Present; a second one before that replaces the first.
  headless::S().hint_pending = true;
  headless::S().hint = rows;
}

int DisplayRows() {
  return headless::S().screen_rows;
}
void Present() {
  auto& s = headless::S();
  // The pending hint is moved over before the hook runs, so the hook can ask PresentHint about
  // this very Present. Clearing it makes the next Present report none unless the core hints again.
  s.shown_hinted = s.hint_pending;
  s.shown_hint = s.hint;
  s.hint_pending = false;
  if (s.present_hook) s.present_hook();
}

// Takes the first due event in script order, or moves the clock and looks again. With a button
// change at 40 and a key at 100, the clock goes from 0 to 40, the buttons change, the clock goes
// to 100 and the key is returned. The wait hook runs once per call and before the search, so
// events it pushes are seen.
InputEvent WaitEvent() {
  auto& s = headless::S();
  if (s.wait_hook) s.wait_hook();
  for (;;) {
    headless::ApplyButtons();
    uint64_t next = UINT64_MAX;
    for (auto it = s.script.begin(); it != s.script.end(); ++it) {
      if (it->is_buttons) {
        if (it->at_ms < next) next = it->at_ms;
        continue;
      }
      if (it->at_ms <= s.now_ms) {
        // Copied out first, because erasing destroys the script's entry.
        InputEvent e = it->event;
        s.script.erase(it);
        return e;
      }
      if (it->at_ms < next) next = it->at_ms;
    }
    // Nothing due: the clock runs on to the next scripted moment, or the script is over.
    if (next == UINT64_MAX) headless::Leave(headless::kScriptExhausted);
    // This always moves forward: whatever was due has been returned or applied already, so next
    // lies after now_ms and the loop cannot stand still.
    s.now_ms = next;
  }
}

// Looks without moving the clock, so a program polling for a key scripted for later must Sleep
// between calls to reach it. The key found stays in the script for WaitEvent.
bool KeyEventWaiting() {
  auto& s = headless::S();
  headless::ApplyButtons();
  for (auto it = s.script.begin(); it != s.script.end();) {
    if (it->is_buttons || it->at_ms > s.now_ms) {
      ++it;
      continue;
    }
    // Mouse movements are state, not keys: they are not kept waiting.
    if (headless::IsMouseMove(it->event)) {
      it = s.script.erase(it);
      continue;
    }
    // A character that only line input takes would not end a GetKey, so it is no key here.
    if (it->event.kind != platform::EventKind::kKey || it->event.code == 0) {
      ++it;
      continue;
    }
    return true;
  }
  return false;
}

uint8_t MouseButtonsHeld() {
  headless::ApplyButtons();
  return headless::S().buttons;
}

void RestartMouse() {
  ++headless::S().mouse_resets;
}

void Sleep(int32_t milliseconds) {
  // The test keeps the clock from running backwards: -5 cast to the unsigned type would wrap and
  // take 5 off the time.
  if (milliseconds > 0) headless::S().now_ms += static_cast<uint64_t>(milliseconds);
  headless::ApplyButtons();
}

}  // namespace platform

// --- Memory, the program's path and its ways out.
namespace platform {

void* AllocateBlock(uint32_t size) {
  auto& s = headless::S();
  // malloc may answer a request for 0 bytes with null, which would look like exhausted memory, so
  // at least one byte is asked for. The size is not held against largest_free, which only
  // LargestFreeBlock reports.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) FailProgram(12, "memory", "out of memory");
  // Fresh blocks hold garbage, as the heap gives them: code must not rely on zeros.
  std::memset(block, 0xA5, size);
  s.blocks.insert(block);
  return block;
}

void ReleaseBlock(void* block) {
  auto& s = headless::S();
  if (block == nullptr) return;
  // A second release of the same block ends here too, since the first one took it out of the set.
  if (s.blocks.erase(block) == 0) {
    std::fprintf(stderr, "headless: release of a block not allocated\n");
    std::abort();
  }
  std::free(block);
}

uint32_t LargestFreeBlock() {
  return headless::S().largest_free;
}

const char* ProgramPath() {
  return headless::S().program_path.c_str();
}

void ExitProgram(int code) {
  headless::Leave(code);
}

// As on Linux where the system writes UTF-8, as on DOS where it writes code page 437.
const char* ScreenProgramName() {
  static char shown[1024];
  if (OutputEncoding() != TextEncoding::kUtf8) return ProgramName();
  posix::Utf8NameToCp437(ProgramName(), shown, sizeof shown);
  return shown;
}

void SayOnStandardError(const char* message) {
  headless::S().error_output += std::string(ProgramName()) + ": " + message + "\n";
}

// Without a message the text comes from the code, read as an errno value; without a file that part
// is left out. The line is stored before Leave, so the test finds it in ErrorOutput after the run.
void FailProgram(int code, const char* file, const char* message) {
  auto& s = headless::S();
  s.error_output += std::string(ProgramName()) + ": " + (file ? std::string(file) + ": " : "") +
                    (message ? message : std::strerror(code)) + "\n";
  headless::Leave(code);
}

// --- The printer.
void OpenPrinterDevice() {}
bool PrinterReady() {
  return headless::S().printer_ready;
}

int StartPrintJob() {
  auto& s = headless::S();
  s.job_open = true;
  s.job.clear();
  return 0;
}

int SendToPrinter(const uint8_t* bytes, uint32_t count) {
  auto& s = headless::S();
  if (!s.job_open) return 1;
  // Only sends within an open job count. After FailPrinterSendAt(2) the first is kept and the
  // second fails and closes the job, so further sends and FinishPrintJob return 1 and the job is
  // never listed.
  if (s.printer_fail_at > 0 && --s.printer_fail_at == 0) {
    s.printer_error = "the printer stopped taking the job";
    s.job_open = false;
    return 1;
  }
  s.job.insert(s.job.end(), bytes, bytes + count);
  return 0;
}

int FinishPrintJob() {
  auto& s = headless::S();
  if (!s.job_open) return 1;
  s.jobs.push_back(s.job);
  s.job_open = false;
  return 0;
}

const char* PrinterError() {
  return headless::S().printer_error.c_str();
}

}  // namespace platform

// --- Standard output and the output encoding.
namespace platform {

TextEncoding OutputEncoding() {
  return headless::S().encoding;
}

bool StandardOutputIsScreen() {
  return headless::S().output_is_screen;
}

int WriteStandardOutput(const uint8_t* bytes, uint32_t count) {
  auto& s = headless::S();
  // Appended by count, so zero bytes in the output are kept.
  s.standard_output.append(reinterpret_cast<const char*>(bytes), count);
  return 0;
}

int FlushStandardOutput() {
  return 0;
}

const char* TargetName() {
  return "headless";
}

const char* ShownProgramName() {
  // The result lives in a static buffer that the next call overwrites.
  static char shown[4 * 256];
  EscapeText(ProgramName(), shown, sizeof shown);
  return shown;
}

}  // namespace platform
