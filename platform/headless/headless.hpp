// platform/headless/headless.hpp - the test double behind the seam (platform/platform.hpp).
//
// A virtual screen (the cells of the video memory, kit/screen.hpp), input from a script, a
// virtual clock that Sleep advances without sleeping, a captured printer, a settable largest free
// block and faults on demand (platform/headless/faults.hpp reaches into the POSIX files for
// them). Tests drive the real core code through it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace headless {

// The exit code RunProgram reports when the program waited for input and the script was empty.
constexpr int kScriptExhausted = -1000;

// Everything back to a fresh machine: blank screen in 7 on 0, cursor at 1,1 shown, no window
// open, empty script, clock 0, colour display with a mouse, printer ready and empty, 600 KB free,
// no faults. Also sets the console and the kit up, as the program's start-up does.
void Reset();

// Runs body until it returns (result 0 unless ExitProgram says otherwise) or until the program
// ends through ExitProgram or FailProgram (their code). Blocks still allocated are released.
int RunProgram(const std::function<void()>& body);
// What the last run wrote to standard error (SayOnStandardError's lines, FailProgram's), empty
// when nothing.
const std::string& ErrorOutput();
// Everything written to standard output since Reset.
const std::string& StandardOutput();
// Whether standard output is the screen (true after Reset) or a file or pipe.
void SetStandardOutputIsScreen(bool screen);
// The encoding of standard output and of the files print to disk writes; UTF-8 after Reset.
void SetOutputEncoding(platform::TextEncoding encoding);

// Input script. Events become available when the virtual clock reaches their time (0: at once).
void PushKey(platform::KeyCode key, uint64_t at_ms = 0);
void PushKeys(const std::vector<platform::KeyCode>& keys);
// One typed code page 437 character 128 to 255, the kind that only line input takes.
void PushChar(uint8_t c, uint64_t at_ms = 0);
// Each byte of text as a key (bytes 128 to 255 as typed code page 437 characters), then Enter.
void TypeLine(const std::string& cp437_text);
// The mouse buttons held from that time on (kLeftButtonDown, kRightButtonDown).
void SetButtonsAt(uint8_t buttons, uint64_t at_ms);
int PendingEvents();
int MouseResets();

// The rows the screens are laid out for (25 after Reset; 24 as on a 24-row terminal). A test
// that changes it while the program runs pushes key::kScreenChanged, as a terminal would.
void SetScreenRows(int rows);
void SetColorDisplay(bool color);
void SetMousePresent(bool present);
// The attribute at the cursor when the program starts (NormalColors); 0x07 by default.
void SetStartAttr(uint8_t attr);

uint64_t NowMs();
void SetLargestFreeBlock(uint32_t bytes);
uint32_t BlocksInUse();
void SetProgramPath(const std::string& path);

// Printer: each job's bytes as sent; jobs left unfinished are not listed.
void SetPrinterReady(bool ready);
// The nth SendToPrinter call from now on fails (1 = the next one); 0 switches it off.
void FailPrinterSendAt(int nth);
const std::vector<std::vector<uint8_t>>& PrintJobs();

// Called each time the program begins to wait for an event, before it takes one, so that a
// test can look at (or mark) the screen between keys; null switches it off.
void SetWaitHook(std::function<void()> hook);
// Called each time the program shows the screen (before every wait for a key, and at every
// Delay): what a reader would see at that moment. Null switches it off.
void SetPresentHook(std::function<void()> hook);
// Whether the last Present had a scroll hint from the core, and its rows.
bool PresentHint(int* rows);

// File faults: the nth ReadBlock from now on fails with errno (1 = the next one); 0 switches it
// off.
void FailReadAt(int nth, int error);
// The nth WriteBytes from now on fails with errno (1 = the next one); 0 switches it off.
void FailWriteAt(int nth, int error);

// The screen for assertions and failure messages.
std::string Row(int row);  // the 80 code page 437 bytes of a row
std::string RowText(int row, int column, int length);
uint8_t Char(int column, int row);
uint8_t Attr(int column, int row);
uint8_t Fg(int column, int row);
uint8_t Bg(int column, int row);
// All rows as UTF-8 glyphs, then all rows of attributes as hexadecimal digits (fg, bg).
std::string Dump();

}  // namespace headless
