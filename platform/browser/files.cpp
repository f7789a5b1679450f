// platform/browser/files.cpp - the page's files: its own document image, downloads, the printer
// and standard output.
//
// A page has no disk. The program's own file is the image the page carries; a file the reader
// writes (print to disk) is collected whole and handed to the browser as a download under the
// name typed, or dropped when the writing fails; no name is ever taken, so nothing is replaced.
// A print job opens the browser's print dialog on its text.
#include "platform/browser/browser.hpp"
#include "platform/platform.hpp"

namespace {

constexpr int kNotFound = 2;      // ENOENT
constexpr int kBadHandle = 9;     // EBADF
constexpr int kIoError = 5;       // EIO
constexpr int kImageHandle = 3;   // the program's own file
constexpr int kSavingHandle = 4;  // the file being written

uint32_t position_ = 0;
bool saving_ = false;

bool SameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

int Length(const char* text) {
  int n = 0;
  while (text[n] != 0)
    ++n;
  return n;
}

}  // namespace

namespace platform {

int OpenForReading(const char* path, File* file) {
  if (!SameText(path, ProgramPath())) return kNotFound;
  file->handle = kImageHandle;
  position_ = 0;
  return 0;
}

int FileSize(File file, uint32_t* size) {
  if (file.handle != kImageHandle) return kBadHandle;
  *size = browser::ImageSize();
  return 0;
}

int FilePosition(File file, uint32_t* position) {
  if (file.handle != kImageHandle) return kBadHandle;
  *position = position_;
  return 0;
}

int SeekTo(File file, uint32_t position) {
  if (file.handle != kImageHandle) return kBadHandle;
  position_ = position;
  return 0;
}

int ReadBlock(File file, void* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  if (file.handle != kImageHandle) return kBadHandle;
  *got = browser::ReadImage(position_, buffer, count);
  position_ += *got;
  return 0;
}

int ReadToFar(File file, FarBlock block, uint32_t offset, uint32_t count, uint32_t* got) {
  return ReadBlock(file, reinterpret_cast<uint8_t*>(block.id) + offset, count, got);
}

int CloseFile(File* file) {
  file->handle = -1;
  return 0;
}

// Only a name's validity is asked of a new file; the page can take any name.
int CreateFile(const char*, File* file) {
  file->handle = kSavingHandle;
  return 0;
}

bool NameTaken(int) {
  return false;
}

int WriteBytes(File file, const void* bytes, uint32_t count) {
  if (file.handle != kSavingHandle || !saving_) return kBadHandle;
  browser::SaveWrite(bytes, count);
  return 0;
}

int EraseFile(const char*) {
  return 0;
}

bool FileExists(const char*) {
  return false;
}

EntryKind KindOfEntry(const char*) {
  return EntryKind::kNone;
}

int CreateReplacement(const char* path, File* file) {
  browser::SaveBegin(path, Length(path));
  saving_ = true;
  file->handle = kSavingHandle;
  return 0;
}

int CommitReplacement(File* file) {
  if (!saving_) return kBadHandle;
  saving_ = false;
  file->handle = -1;
  browser::SaveEnd(1);
  return 0;
}

void DiscardReplacement(File* file) {
  if (saving_) browser::SaveEnd(0);
  saving_ = false;
  file->handle = -1;
}

int ShortReadError() {
  return kIoError;
}

const char* FileErrorText(int error) {
  if (error == kNotFound) return "No such file or directory";
  if (error == kBadHandle) return "Bad file descriptor";
  if (error == kIoError) return "Input/output error";
  if (error == 12) return "Cannot allocate memory";
  return "I/O error";
}

void OpenPrinterDevice() {}

bool PrinterReady() {
  return true;
}

int StartPrintJob() {
  browser::PrintBegin();
  return 0;
}

int SendToPrinter(const uint8_t* bytes, uint32_t count) {
  browser::PrintWrite(bytes, count);
  return 0;
}

int FinishPrintJob() {
  browser::PrintEnd();
  return 0;
}

const char* PrinterError() {
  return "";
}

// Files and the saved text are UTF-8, as every browser and system around it reads them.
TextEncoding OutputEncoding() {
  return TextEncoding::kUtf8;
}

bool StandardOutputIsScreen() {
  return browser::TextRun() == 0;
}

int WriteStandardOutput(const uint8_t* bytes, uint32_t count) {
  browser::Output(bytes, count);
  return 0;
}

int FlushStandardOutput() {
  return 0;
}

}  // namespace platform
