// platform/dos/files.cpp - the file services through DOS handles (int 21h).
//
// Every call returns 0 or the DOS error code, which is also the exit code when the program's
// own file fails. A file written whole goes first under a temporary name in the target's own
// directory and is renamed when complete, so that a failed write leaves the old file as it was.
#include "platform/platform.hpp"

#include "platform/dos/bios.hpp"

namespace {

constexpr int kAccessDenied = 5;
constexpr int kReadFault = 30;
constexpr int kDiskFull = 39;
constexpr int kFileExists = 80;
constexpr uint16_t kReadOnly = 0x01;
constexpr uint16_t kDirectory = 0x10;
constexpr uint16_t kAnyEntry = 0x37;  // read-only, hidden, system, directory and archive
// A single DOS read or write moves at most this much.
constexpr uint32_t kLargestTransfer = 0x8000;

uint32_t Near(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

dos::Regs Dos(uint32_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
  dos::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  dos::Interrupt<0x21>(r);
  return r;
}

int ErrorOf(const dos::Regs& r) {
  return r.carry ? dos::Ax(r) : 0;
}

int Seek(platform::File file, uint8_t how, uint32_t offset, uint32_t* position) {
  dos::Regs r =
      Dos(0x4200u | how, static_cast<uint32_t>(file.handle), offset >> 16, offset & 0xFFFF);
  if (r.carry) return dos::Ax(r);
  if (position != nullptr) *position = (r.dx & 0xFFFF) << 16 | (r.ax & 0xFFFF);
  return 0;
}

// The attributes of a directory entry, or the error when there is none.
int Attributes(const char* path, uint16_t* attributes) {
  dos::Regs r = Dos(0x4300, 0, 0, Near(path));
  if (r.carry) return dos::Ax(r);
  *attributes = static_cast<uint16_t>(r.cx);
  return 0;
}

// The replacement being written: its temporary name and the name it goes under.
struct Replacement {
  char temporary[80];
  char target[80];
};
Replacement replacement_;

bool CopyName(const char* from, char* to, int capacity) {
  int n = 0;
  for (; from[n] != 0; ++n) {
    if (n == capacity - 1) return false;
    to[n] = from[n];
  }
  to[n] = 0;
  return true;
}

int Rename(const char* from, const char* to) {
  dos::Regs r;
  r.ax = 0x5600;
  r.dx = Near(from);
  r.di = Near(to);
  dos::Interrupt<0x21>(r);  // DS:DX to ES:DI; ES is the data segment
  return ErrorOf(r);
}

}  // namespace

namespace platform {

int OpenForReading(const char* path, File* file) {
  dos::Regs r = Dos(0x3D00, 0, 0, Near(path));
  if (r.carry) return dos::Ax(r);
  file->handle = dos::Ax(r);
  return 0;
}

int FileSize(File file, uint32_t* size) {
  uint32_t here = 0;
  int error = Seek(file, 1, 0, &here);
  if (error == 0) error = Seek(file, 2, 0, size);
  if (error == 0) error = Seek(file, 0, here, nullptr);
  return error;
}

int FilePosition(File file, uint32_t* position) {
  return Seek(file, 1, 0, position);
}

int SeekTo(File file, uint32_t position) {
  return Seek(file, 0, position, nullptr);
}

int ReadBlock(File file, void* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  auto* at = static_cast<uint8_t*>(buffer);
  while (*got < count) {
    const uint32_t want = count - *got < kLargestTransfer ? count - *got : kLargestTransfer;
    dos::Regs r = Dos(0x3F00, static_cast<uint32_t>(file.handle), want, Near(at + *got));
    if (r.carry) return dos::Ax(r);
    *got += dos::Ax(r);
    if (dos::Ax(r) < want) break;  // the end of the file
  }
  return 0;
}

int ReadToFar(File file, FarBlock block, uint32_t offset, uint32_t count, uint32_t* got) {
  // Straight into the block's segment: a DOS read takes up to 65535 bytes, so a block of one
  // segment comes in one call (a second only for a last byte of a full 64 KB).
  *got = 0;
  while (*got < count) {
    const uint32_t left = count - *got;
    const uint16_t want = static_cast<uint16_t>(left < 0xFFFF ? left : 0xFFFF);
    uint16_t n = 0;
    if (dos::ReadHandleToSegment(static_cast<uint16_t>(file.handle),
                                 static_cast<uint16_t>(block.id),
                                 static_cast<uint16_t>(offset + *got), want, &n))
      return n;
    *got += n;
    if (n < want) break;  // the end of the file
  }
  return 0;
}

int CloseFile(File* file) {
  if (file->handle < 0) return 0;
  dos::Regs r = Dos(0x3E00, static_cast<uint32_t>(file->handle));
  file->handle = -1;
  return ErrorOf(r);
}

int CreateFile(const char* path, File* file) {
  // Create-new fails with "file exists" where create would empty the file.
  dos::Regs r = Dos(0x5B00, 0, 0, Near(path));
  if (r.carry) return dos::Ax(r);
  file->handle = dos::Ax(r);
  return 0;
}

bool NameTaken(int error) {
  return error == kFileExists;
}

int WriteBytes(File file, const void* bytes, uint32_t count) {
  const auto* at = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    const uint32_t n = count < kLargestTransfer ? count : kLargestTransfer;
    dos::Regs r = Dos(0x4000, static_cast<uint32_t>(file.handle), n, Near(at));
    if (r.carry) return dos::Ax(r);
    // DOS reports a full disk as a short write.
    if (dos::Ax(r) < n) return kDiskFull;
    at += n;
    count -= n;
  }
  return 0;
}

int EraseFile(const char* path) {
  return ErrorOf(Dos(0x4100, 0, 0, Near(path)));
}

bool FileExists(const char* name) {
  // Find First looks at the entry itself, whatever its attributes; its answer goes to a
  // transfer area of the program's own.
  static uint8_t transfer_area[128];
  Dos(0x1A00, 0, 0, Near(transfer_area));
  return !Dos(0x4E00, 0, kAnyEntry, Near(name)).carry;
}

EntryKind KindOfEntry(const char* name) {
  if (name == nullptr || name[0] == 0) return EntryKind::kNone;
  uint16_t attributes = 0;
  const bool listed = Attributes(name, &attributes) == 0;
  if (listed && (attributes & kDirectory) != 0) return EntryKind::kOther;
  // A device (CON, PRN, LPT1, NUL ...) answers to every name in every directory: opened, the
  // handle says whether it is one.
  dos::Regs r = Dos(0x3D00, 0, 0, Near(name));
  if (r.carry) return listed ? EntryKind::kOther : EntryKind::kNone;
  const uint32_t handle = dos::Ax(r);
  const dos::Regs info = Dos(0x4400, handle);
  Dos(0x3E00, handle);
  constexpr uint32_t kIsDevice = 0x80;
  return !info.carry && (info.dx & kIsDevice) != 0 ? EntryKind::kOther : EntryKind::kPlainFile;
}

int CreateReplacement(const char* path, File* file) {
  Replacement& w = replacement_;
  if (!CopyName(path, w.target, sizeof w.target)) return 3;  // path not found
  uint16_t attributes = 0;
  if (Attributes(path, &attributes) == 0 && (attributes & (kReadOnly | kDirectory)) != 0)
    return kAccessDenied;
  // The temporary file lies in the target's directory, so that the rename stays on its drive.
  int directory = 0;
  for (int i = 0; w.target[i] != 0; ++i)
    if (w.target[i] == '\\' || w.target[i] == '/' || w.target[i] == ':') directory = i + 1;
  if (directory + 13 > static_cast<int>(sizeof w.temporary)) return 3;
  for (int i = 0; i < directory; ++i)
    w.temporary[i] = w.target[i];
  const char kTemplate[] = "SELFDOC0.$$$";
  int error = kFileExists;
  for (char digit = '0'; digit <= '9' && NameTaken(error); ++digit) {
    for (int i = 0; i < 13; ++i)
      w.temporary[directory + i] = kTemplate[i];
    w.temporary[directory + 7] = digit;
    error = CreateFile(w.temporary, file);
  }
  return error;
}

int CommitReplacement(File* file) {
  Replacement& w = replacement_;
  int error = CloseFile(file);
  // DOS renames only onto a free name: the old file steps aside under the temporary's name
  // with the extension OLD until the new one is in place, and comes back if it cannot be.
  char aside[sizeof w.temporary];
  CopyName(w.temporary, aside, sizeof aside);
  int end = 0;
  while (aside[end] != 0)
    ++end;
  aside[end - 3] = 'O';
  aside[end - 2] = 'L';
  aside[end - 1] = 'D';
  bool moved = false;
  if (error == 0 && FileExists(w.target)) {
    error = Rename(w.target, aside);
    moved = error == 0;
  }
  if (error == 0) {
    error = Rename(w.temporary, w.target);
    if (error != 0 && moved) Rename(aside, w.target);
  }
  if (error == 0 && moved) EraseFile(aside);
  if (error != 0) EraseFile(w.temporary);
  return error;
}

void DiscardReplacement(File* file) {
  CloseFile(file);
  EraseFile(replacement_.temporary);
}

int ShortReadError() {
  return kReadFault;
}

const char* FileErrorText(int error) {
  // A table rather than a switch: the switch's jump table over codes 2 to 80 costs more room.
  struct ErrorText {
    uint8_t code;
    const char* text;
  };
  static const ErrorText kTexts[] = {
      {2, "file not found"},      {3, "path not found"},
      {4, "too many open files"}, {5, "access denied"},
      {6, "invalid handle"},      {8, "insufficient memory"},
      {15, "invalid drive"},      {19, "disk is write-protected"},
      {21, "drive not ready"},    {29, "write fault"},
      {30, "read fault"},         {39, "disk full"},
      {80, "file exists"},
  };
  for (const ErrorText& e : kTexts)
    if (e.code == error) return e.text;
  return "DOS error";
}

}  // namespace platform
