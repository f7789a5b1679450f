// platform/platform.hpp - the seam: everything the portable core asks of the machine it runs on.
//
// The core (the folders cmake/core.cmake lists) is written once and reaches the machine only
// through the functions below; each backend, one folder under platform/ (linux/, dos/,
// headless/), defines every one of them, and the build links the core with exactly one backend.
// Nothing here is portable code: what the core provides itself, for every backend alike (the
// video memory, the program's name, the encoding of text), is declared by the kit's headers.
//
// The types are the seam's own vocabulary (screen cells, key codes, events, files, blocks), so
// that a backend includes this header and format/ and needs nothing of the core above them.
//
// Groups, in the order a run meets them: screen and input, clock, memory and exit, files,
// printer, standard output. Every operation that can fail returns 0 or an error's number; what
// cannot go on ends the program through ExitProgram or FailProgram, which restore the terminal.
#pragma once

#include <cstdint>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Screen and input
//
// The screen is the PC's text screen: 80 x 25 cells of a code page 437 character and an
// attribute. The core writes its cells (the video memory, kit/screen.hpp); the backend shows
// them when asked, and turns the keyboard and the mouse into the PC's key codes.

constexpr int kColumns = 80;
constexpr int kRows = 25;

// No member initialisers: the screen and the kit's saved areas hold thousands of cells, which
// would otherwise be stored in the program file as data; a backend fills them at start.
struct Cell {
  uint8_t ch;    // a code page 437 byte
  uint8_t attr;  // background * 16 + foreground
};

enum class CursorShape : uint8_t { kHidden, kUnderline };

// Columns and rows count from 1.
struct CursorState {
  int column = 1;
  int row = 1;
  CursorShape shape = CursorShape::kUnderline;
};

// The one-byte code of a key: ordinary characters as their code, extended keys as 128 + BIOS
// scan code, mouse events 128 to 133.
using KeyCode = uint8_t;

namespace key {
constexpr KeyCode kBackspace = 8;
constexpr KeyCode kCtrlU = 21;
constexpr KeyCode kEnter = 13;
constexpr KeyCode kEsc = 27;
constexpr KeyCode kSpace = 32;
constexpr KeyCode kMouseUp = 128;
constexpr KeyCode kMouseDown = 129;
constexpr KeyCode kMouseLeft = 130;
constexpr KeyCode kMouseRight = 131;
constexpr KeyCode kRightButton = 132;
constexpr KeyCode kLeftButton = 133;
constexpr KeyCode kAltP = 128 + 25;
constexpr KeyCode kAltD = 128 + 32;
constexpr KeyCode kF1 = 128 + 59;
constexpr KeyCode kHome = 128 + 71;
constexpr KeyCode kUp = 128 + 72;
constexpr KeyCode kPgUp = 128 + 73;
constexpr KeyCode kLeft = 128 + 75;
constexpr KeyCode kRight = 128 + 77;
constexpr KeyCode kEnd = 128 + 79;
constexpr KeyCode kDown = 128 + 80;
constexpr KeyCode kPgDn = 128 + 81;
// Not a key: the rows of the display changed while the program waited (scan code 28 is never
// reported as an extended key). Whoever lays out a screen looks at ScreenRows again.
constexpr KeyCode kScreenChanged = 128 + 28;
}  // namespace key

// Mouse buttons as MouseButtonsHeld reports them.
constexpr uint8_t kLeftButtonDown = 1;
constexpr uint8_t kRightButtonDown = 2;

enum class EventKind : uint8_t {
  kKey,   // a KeyCode: characters 1 to 127, extended keys and mouse events
  kChar,  // a typed character 128 to 255 of code page 437 (for line input only)
};

struct InputEvent {
  EventKind kind = EventKind::kKey;
  uint8_t code = 0;
};

// Takes the screen over and fills the video memory with what it shows at start (blank on a
// terminal, the screen as it was on DOS); returns the attribute at the cursor.
uint8_t StartScreen();
// The display shows colours (not a monochrome adapter or terminal).
bool DisplayHasColor();
// A mouse can be read (a DOS mouse driver, a terminal that reports the mouse).
bool MouseInstalled();
// The rows the screens are to be laid out for: 25, or 24 where the terminal has exactly 24 rows.
// A display that is always 25 rows says 25. When the answer changes during a wait, WaitEvent
// reports key::kScreenChanged once.
int DisplayRows();

// Shows the video memory: a terminal draws what changed since the last time; a display that
// shows the memory itself does nothing more.
void Present();
// What the core did to rows 1 to 24 since it last drew them whole: moved them up by rows (down
// when negative, 0 not at all; a move of 24 or more leaves none of them) and drew the rest. Good
// for the next Present only, and only a hint: a backend that sends the changes may look at that
// shift first, and checks it against what it shows. One that shows the memory itself ignores it.
void HintScroll(int rows);

// Waits for the next event (the mouse's reference point is taken when the wait begins).
InputEvent WaitEvent();
// A keyboard key is waiting; mouse movements waiting are not keys.
bool KeyEventWaiting();
// The buttons held now (kLeftButtonDown, kRightButtonDown), not the presses.
uint8_t MouseButtonsHeld();
// Forgets mouse events not yet taken and starts the mouse afresh (a driver reset on DOS).
void RestartMouse();

// ---------------------------------------------------------------------------------------------
// Clock

// Waits the given milliseconds without burning the processor; input arriving meanwhile is kept.
void Sleep(int32_t milliseconds);

// ---------------------------------------------------------------------------------------------
// Memory and exit

// A fixed-size block from the heap. A request that cannot be met ends the program with an
// error exit (the run sequence tests memory once, at start).
void* AllocateBlock(uint32_t size);
void ReleaseBlock(void* block);
// The largest block that could be had now.
uint32_t LargestFreeBlock();

// A large block kept apart from the program's other data: a build whose data must fit in one
// small segment places it in memory of its own. It is reached only by copying bytes in and out
// (offsets and counts below 65536); a request that cannot be met ends the program as above.
struct FarBlock {
  uintptr_t id = 0;  // 0: no block
};
FarBlock AllocateFarBlock(uint32_t size);
void ReleaseFarBlock(FarBlock block);
void CopyToFar(FarBlock block, uint32_t offset, const void* bytes, uint32_t count);
void CopyFromFar(FarBlock block, uint32_t offset, void* bytes, uint32_t count);

// The full path of the running program's own file (not argument 0, which may be a bare name).
const char* ProgramPath();
// The program's name (kit/program_name.hpp) as a message shows it: where the terminal takes
// control codes as commands, with them written as visible escapes (the name is whatever the file
// was called).
const char* ShownProgramName();
// The program's name as the screen shows it, in code page 437: where the system names files in
// UTF-8, each character of the name that code page 437 holds becomes its byte and any other (or
// a byte that is no UTF-8, or a control code) "?"; elsewhere the name as it stands.
const char* ScreenProgramName();
// What the program was built for, as "linux-x86_64".
const char* TargetName();

// Writes one line to standard error, "<program>: <message>", and goes on: a remark beside the
// program's output, not a failure.
void SayOnStandardError(const char* message);
// Ends the program with the code; the terminal is always restored first.
[[noreturn]] void ExitProgram(int code);
// Ends the program with the code after restoring the terminal and writing one line to standard
// error: "<program>: <file>: <message>". With message null, the I/O error's own description
// (code taken as an errno) is used.
[[noreturn]] void FailProgram(int code, const char* file, const char* message);

// ---------------------------------------------------------------------------------------------
// Files: reading the program's own file, writing text files
//
// Every operation that can fail returns 0 or the I/O error's number (errno on POSIX systems),
// so that the caller can end the program with that number as its exit code.

struct File {
  int handle = -1;
};

int OpenForReading(const char* path, File* file);
int FileSize(File file, uint32_t* size);
int FilePosition(File file, uint32_t* position);
int SeekTo(File file, uint32_t position);
// Reads up to count bytes; *got tells how many came. A read that ends early at the end of the
// file is not an error.
int ReadBlock(File file, void* buffer, uint32_t count, uint32_t* got);
// ReadBlock into a far block from offset on: where the block is plain memory, in one read.
int ReadToFar(File file, FarBlock block, uint32_t offset, uint32_t count, uint32_t* got);
int CloseFile(File* file);

// Creates a new, empty file for writing; an entry of that name that exists already is never
// touched (the error is EEXIST), so that a file appearing meanwhile cannot be emptied.
int CreateFile(const char* path, File* file);
// The error CreateFile gives for a name that is taken.
bool NameTaken(int error);
int WriteBytes(File file, const void* bytes, uint32_t count);
// The name of the file CreateFile made last is erased only where that file was made and only
// while it is that file; someone else's entry put under the name meanwhile is left alone.
int EraseFile(const char* path);

// A directory entry of that name exists, whatever its kind or attributes.
bool FileExists(const char* name);

// What the directory entry of that name is, the entry itself and not what a link points to:
// none, a plain (regular) file, or anything else (a directory, a link, a device, a pipe).
enum class EntryKind : uint8_t { kNone, kPlainFile, kOther };
EntryKind KindOfEntry(const char* name);

// Writing a file whole or not at all, one at a time. CreateReplacement opens a new file that
// takes the bytes in place of path; CommitReplacement closes it and puts it under path, replacing
// a file of that name; DiscardReplacement (also done by a failing commit) removes it and leaves
// path as it was. An existing path that may not be written (a read-only file, a directory, a
// link, which is never followed) is refused by CreateReplacement and not touched; a device or a
// pipe is written to in place, never emptied, and one without a reader is refused at once. What
// is decided on is the entry itself, and what is written is that entry: one swapped in after the
// caller's own look is refused, or replaced by the rename without being written through.
int CreateReplacement(const char* path, File* file);
int CommitReplacement(File* file);
void DiscardReplacement(File* file);

// The error a read reports that brought fewer bytes than a caller needed whole (EIO on POSIX
// systems).
int ShortReadError();

// A short description of an I/O error's number, for messages.
const char* FileErrorText(int error);

// ---------------------------------------------------------------------------------------------
// Printer
//
// Each print command is one job: StartPrintJob, any number of SendToPrinter, FinishPrintJob.
// The bytes are the stream of the print commands, passed on unchanged to a raw printer.

// Opened once at start-up; cheap, nothing is contacted until the first print command.
void OpenPrinterDevice();
// The printer can take a job now: it exists, accepts jobs and reports nothing that stops it.
bool PrinterReady();

// Each returns 0 or a non-zero error; after an error the job is abandoned and the text of
// PrinterError says what failed.
int StartPrintJob();
int SendToPrinter(const uint8_t* bytes, uint32_t count);
int FinishPrintJob();
const char* PrinterError();

// ---------------------------------------------------------------------------------------------
// Standard output: text the program writes beside the screen
//
// Which encoding a system's tools expect is the backend's choice: code page 437 bytes as they
// stand (MS-DOS), or each byte's glyph as UTF-8 (Linux). The core only asks, and encodes the
// text itself (EncodeText, kit/output.hpp).

enum class TextEncoding : uint8_t {
  kCp437,  // the bytes as stored
  kUtf8,   // each byte as the UTF-8 of the glyph the screen shows for it
};

// The encoding of standard output and of the files print to disk writes.
TextEncoding OutputEncoding();

// Standard output is the screen the program would take over (a terminal), not a file or a pipe.
bool StandardOutputIsScreen();
// Writes bytes to standard output; returns 0 or the I/O error's number. A backend may hold them
// back until FlushStandardOutput, which returns the error of any write not yet reported.
int WriteStandardOutput(const uint8_t* bytes, uint32_t count);
int FlushStandardOutput();

}  // namespace platform
