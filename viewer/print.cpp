// viewer/print.cpp - print screen, print all and print to disk.
//
// The printer gets every line as stored followed by 13 10, and a form feed as 12 13 10; each
// command is one job. A failure of the printer or of the output file is shown in a message box
// and ends only the command: the viewer's state and screen are left as they were. The file of
// print to disk has each line in the platform's output encoding (UTF-8 on Linux, the stored
// bytes on MS-DOS) followed by 13 10.
#include "viewer/print.hpp"

#include "decode/line_table.hpp"
#include "document/document.hpp"
#include "kit/console.hpp"
#include "kit/kit.hpp"
#include "kit/output.hpp"
#include "platform/platform.hpp"
#include "viewer/message_box.hpp"

namespace viewer {

namespace {

constexpr int kLinesPerPage = 58;
constexpr int kFileNameLength = 16;
constexpr uint8_t kFormFeed[] = {12, 13, 10};

// What a message box can show inside its frame.
constexpr int kMessageWidth = 78;

// A line and its line end, handed over in one piece.
using LineBuffer = uint8_t[format::kStoredLineLength + 2];

uint32_t LineWithEnd(platform::TextView line, LineBuffer& out) {
  int n = 0;
  for (; n < line.length && n < format::kStoredLineLength; ++n)
    out[n] = line.chars[n];
  out[n++] = 13;
  out[n++] = 10;
  return static_cast<uint32_t>(n);
}

void ShowFailure(platform::TextView what, const char* why) {
  platform::String message(what);
  if (why != nullptr && why[0] != 0) {
    message.Append(": ");
    message.Append(platform::TextView(why));
  }
  message.Cut(kMessageWidth);
  MessageBox(message);
}

void ShowPrinterFailure() {
  ShowFailure("Printing failed", platform::PrinterError());
}

// Sends line k with its line end; false when the printer refused it (the job is then gone).
bool SendLine(int k) {
  LineBuffer buffer;
  uint32_t n = LineWithEnd(decode::Line(k), buffer);
  return platform::SendToPrinter(buffer, n) == 0;
}

bool SendFormFeed() {
  return platform::SendToPrinter(kFormFeed, sizeof kFormFeed) == 0;
}

// Starts a job when the printer can take one; false (with the message shown) when not.
bool BeginPrinting() {
  if (!platform::PrinterReady()) {
    MessageBox("Printer not ready");
    return false;
  }
  if (platform::StartPrintJob() != 0) {
    ShowPrinterFailure();
    return false;
  }
  return true;
}

void EndPrinting() {
  if (platform::FinishPrintJob() != 0) ShowPrinterFailure();
}

// A file name as the file services take it: the characters in the platform's output encoding
// (a name typed with an accent is valid UTF-8 on a UTF-8 system) and a closing 0. Typed input
// holds no 0 byte, so nothing is cut early; nothing after the 0 is read, so it is not cleared.
struct FilePath {
  char chars[platform::String::kCapacity * platform::kEncodedCharMax + 1];
  explicit FilePath(platform::TextView name) {
    int n = name.length < platform::String::kCapacity ? name.length : platform::String::kCapacity;
    const int length =
        platform::EncodeText(platform::TextView(name.chars, n), platform::OutputEncoding(),
                             reinterpret_cast<uint8_t*>(chars));
    chars[length] = 0;
  }
};

// A line for the file: its characters in the platform's output encoding, then 13 10.
using FileLineBuffer = uint8_t[format::kStoredLineLength * platform::kEncodedCharMax + 2];

uint32_t FileLineWithEnd(platform::TextView line, FileLineBuffer& out) {
  const int length =
      line.length < format::kStoredLineLength ? line.length : format::kStoredLineLength;
  int n =
      platform::EncodeText(platform::TextView(line.chars, length), platform::OutputEncoding(), out);
  out[n++] = 13;
  out[n++] = 10;
  return static_cast<uint32_t>(n);
}

void ShowWriteFailure(platform::TextView name, int error) {
  platform::String what("Could not write ");
  what.Append(name);
  ShowFailure(what, platform::FileErrorText(error));
}

// Writes the whole section to the file, or leaves the name as it was and says why.
void WriteSection(platform::TextView name) {
  FilePath path(name);
  platform::File file;
  int error = platform::CreateReplacement(path.chars, &file);
  for (int k = 1; error == 0 && k <= decode::LineCount; ++k) {
    FileLineBuffer buffer;
    uint32_t n = FileLineWithEnd(decode::Line(k), buffer);
    error = platform::WriteBytes(file, buffer, n);
    if (error != 0) platform::DiscardReplacement(&file);
  }
  if (error == 0) error = platform::CommitReplacement(&file);
  if (error != 0) ShowWriteFailure(name, error);
}

}  // namespace

void PrintScreen(int16_t first, int16_t last) {
  if (startup::PrintEnabled == 0) return;
  if (!BeginPrinting()) return;
  for (int k = first; k <= last; ++k) {
    if (!SendLine(k)) {
      ShowPrinterFailure();
      return;
    }
  }
  if (!SendFormFeed()) {
    ShowPrinterFailure();
    return;
  }
  EndPrinting();
}

void PrintAll() {
  if (startup::PrintEnabled == 0) return;
  if (!BeginPrinting()) return;
  uint8_t page_lines = 0;
  platform::OpenWindow(1, 20, 25, 20, 14, 4, platform::kFrameBlank);
  platform::WriteCentered(1, 25, 20, 14, 4, "Printing.. ");
  // Nothing else shows the screen while the lines go out; a wait of no time does.
  platform::Delay(0);
  bool sent = true;
  for (int k = 1; sent && k <= decode::LineCount; ++k) {
    ++page_lines;
    sent = SendLine(k);
    if (sent && page_lines >= kLinesPerPage) {
      sent = SendFormFeed();
      page_lines = 0;
    }
  }
  platform::CloseWindow();
  if (sent) sent = SendFormFeed();
  if (!sent) {
    ShowPrinterFailure();
    return;
  }
  EndPrinting();
}

void PrintToDisk() {
  if (startup::PrintEnabled == 0) return;
  const platform::ColorPair status = startup::StatusColors;
  platform::OpenWindow(1, 20, 25, 20, status.fg, status.bg, platform::kFrameBlank);
  platform::WriteAt(1, 20, status.fg, status.bg, "Filename : ");
  platform::PlaceCursor(11, 20);
  platform::SetTextBackground(status.bg);
  platform::SetTextColor(status.fg);
  platform::String line;
  const bool entered = platform::ReadInputLine(&line);
  const platform::Text<kFileNameLength> name(line);
  platform::CloseWindow();
  // Esc, like an empty name, writes nothing and says nothing.
  if (!entered || name.length == 0) return;
  if (!CheckFileName(name)) return;
  WriteSection(name);
}

bool HasWildCards(platform::TextView name) {
  for (int i = 0; i < name.length; ++i) {
    if (name[i] == '*' || name[i] == '?') {
      MessageBox("Wild cards are not supported.");
      return true;
    }
  }
  return false;
}

bool CheckFileName(platform::TextView name) {
  if (HasWildCards(name)) return false;
  FilePath path(name);
  // Only a plain file is replaced: a link would carry the text to a file elsewhere, a device
  // or a pipe would take it raw (or stop the viewer in the open), a directory cannot be one.
  if (platform::KindOfEntry(path.chars) == platform::EntryKind::kOther) {
    platform::String message("Not a plain file: ");
    message.Append(name);
    MessageBox(message);
    return false;
  }
  if (!platform::FileExists(path.chars)) {
    platform::File probe;
    const int error = platform::CreateFile(path.chars, &probe);
    // A file of that name that appeared since the test above is someone's: it is accepted as
    // an existing name would be, and left alone.
    if (platform::NameTaken(error)) return true;
    if (error != 0) {
      platform::String message("Illegal file name ");
      message.Append(name);
      MessageBox(message);
      return false;
    }
    // Only whether the name can be created matters here; the real file is written later.
    platform::CloseFile(&probe);
    platform::EraseFile(path.chars);
  }
  return true;
}

}  // namespace viewer
