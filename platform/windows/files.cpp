// platform/windows/files.cpp - the file services on Windows: handles from CreateFileW.
//
// Paths come as UTF-8 and are opened as UTF-16. A handle fits the seam's int: Windows keeps
// handle values within 32 bits, and INVALID_HANDLE_VALUE is the seam's -1, no file. Errors are
// Windows' own numbers (GetLastError), which become exit codes as errno does on Linux.
#include "platform/windows/windows.hpp"

#include "platform/platform.hpp"

namespace {

using platform::File;

HANDLE HandleOf(File file) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file.handle));
}

int IntOf(HANDLE handle) {
  return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

int LastError() {
  const DWORD error = GetLastError();
  return error != 0 ? static_cast<int>(error) : ERROR_GEN_FAILURE;
}

// The path as UTF-16, or the error for one that does not fit.
struct Wide {
  wchar_t chars[windows::kWidePathCapacity];
  bool ok;
  explicit Wide(const char* path)
      : ok(path != nullptr && windows::WidePath(path, chars, windows::kWidePathCapacity)) {}
};

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A name Windows takes for a device in every folder, with any extension: CON, PRN, AUX, NUL,
// COM1 to COM9 and LPT1 to LPT9 (and the console's CONIN$ and CONOUT$), or a path in the
// device namespace (\\.\ or \\?\). Writing there would not make a file.
bool IsDeviceName(const char* path) {
  if (path[0] == '\\' && path[1] == '\\' && (path[2] == '.' || path[2] == '?')) return true;
  const char* name = path;
  for (const char* p = path; *p != 0; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
  char base[8];
  int n = 0;
  for (; name[n] != 0 && name[n] != '.' && name[n] != ' '; ++n) {
    if (n == 7) return false;
    base[n] = Upper(name[n]);
  }
  base[n] = 0;
  const auto is = [&base](const char* device) {
    int i = 0;
    while (device[i] != 0 && base[i] == device[i])
      ++i;
    return device[i] == 0 && base[i] == 0;
  };
  if (is("CON") || is("PRN") || is("AUX") || is("NUL") || is("CONIN$") || is("CONOUT$"))
    return true;
  const bool port = (base[0] == 'C' && base[1] == 'O' && base[2] == 'M') ||
                    (base[0] == 'L' && base[1] == 'P' && base[2] == 'T');
  return n == 4 && port && base[3] >= '1' && base[3] <= '9';
}

DWORD Attributes(const char* name) {
  if (name == nullptr || name[0] == 0) return INVALID_FILE_ATTRIBUTES;
  const Wide wide(name);
  return wide.ok ? GetFileAttributesW(wide.chars) : INVALID_FILE_ATTRIBUTES;
}

// The file CreateFile made last, by its name and by what the file system calls it (the volume
// and the file's index), so that EraseFile removes that file and no other put under its name.
struct Created {
  bool set;
  wchar_t path[windows::kWidePathCapacity];
  DWORD volume;
  DWORD index_high;
  DWORD index_low;
};
Created created_;

bool SameWide(const wchar_t* a, const wchar_t* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The replacement is written under a temporary name in the target's own folder, so that the
// final move replaces the file at once and a file cut short never carries the name.
struct Replacement {
  bool open;
  bool direct;  // a device: written in place, there is nothing to move
  HANDLE handle;
  wchar_t target[windows::kWidePathCapacity];
  wchar_t temp[windows::kWidePathCapacity + 16];
};
Replacement replacement_;

void ForgetReplacement(File* file) {
  replacement_.open = false;
  replacement_.handle = INVALID_HANDLE_VALUE;
  file->handle = -1;
}

}  // namespace

namespace platform {

int OpenForReading(const char* path, File* file) {
  const Wide wide(path);
  if (!wide.ok) return ERROR_FILENAME_EXCED_RANGE;
  const HANDLE handle = CreateFileW(wide.chars, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  file->handle = IntOf(handle);
  return 0;
}

int FileSize(File file, uint32_t* size) {
  LARGE_INTEGER n;
  if (!GetFileSizeEx(HandleOf(file), &n)) return LastError();
  // The container's positions are 32-bit; a larger file is not one of ours.
  if (n.QuadPart > 0xFFFFFFFFLL) return ERROR_FILE_TOO_LARGE;
  *size = static_cast<uint32_t>(n.QuadPart);
  return 0;
}

int FilePosition(File file, uint32_t* position) {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  LARGE_INTEGER at;
  if (!SetFilePointerEx(HandleOf(file), zero, &at, FILE_CURRENT)) return LastError();
  *position = static_cast<uint32_t>(at.QuadPart);
  return 0;
}

int SeekTo(File file, uint32_t position) {
  LARGE_INTEGER to;
  to.QuadPart = position;
  if (!SetFilePointerEx(HandleOf(file), to, nullptr, FILE_BEGIN)) return LastError();
  return 0;
}

int ReadBlock(File file, void* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (*got < count) {
    DWORD n = 0;
    if (!ReadFile(HandleOf(file), out + *got, count - *got, &n, nullptr)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return LastError();
    }
    if (n == 0) break;
    *got += n;
  }
  return 0;
}

int CloseFile(File* file) {
  if (file->handle == -1) return 0;
  const int result = CloseHandle(HandleOf(*file)) ? 0 : LastError();
  file->handle = -1;
  return result;
}

int CreateFile(const char* path, File* file) {
  const Wide wide(path);
  if (!wide.ok) return ERROR_FILENAME_EXCED_RANGE;
  const HANDLE handle = CreateFileW(wide.chars, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION info;
  created_.set = GetFileInformationByHandle(handle, &info) != 0;
  if (created_.set) {
    for (int i = 0; (created_.path[i] = wide.chars[i]) != 0; ++i) {
    }
    created_.volume = info.dwVolumeSerialNumber;
    created_.index_high = info.nFileIndexHigh;
    created_.index_low = info.nFileIndexLow;
  }
  file->handle = IntOf(handle);
  return 0;
}

bool NameTaken(int error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

int WriteBytes(File file, const void* bytes, uint32_t count) {
  const auto* in = static_cast<const uint8_t*>(bytes);
  uint32_t done = 0;
  while (done < count) {
    DWORD n = 0;
    if (!WriteFile(HandleOf(file), in + done, count - done, &n, nullptr)) return LastError();
    if (n == 0) return ERROR_DISK_FULL;
    done += n;
  }
  return 0;
}

int EraseFile(const char* path) {
  const Wide wide(path);
  if (!wide.ok) return ERROR_FILENAME_EXCED_RANGE;
  if (!created_.set || !SameWide(wide.chars, created_.path))
    return DeleteFileW(wide.chars) ? 0 : LastError();
  created_.set = false;
  // The entry under the name is opened itself (a link is not followed) and deleted through
  // that same handle, only when it is still the file CreateFile made.
  const HANDLE handle =
      CreateFileW(wide.chars, DELETE | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION info;
  int error = 0;
  if (!GetFileInformationByHandle(handle, &info)) {
    error = LastError();
  } else if (info.dwVolumeSerialNumber != created_.volume ||
             info.nFileIndexHigh != created_.index_high ||
             info.nFileIndexLow != created_.index_low) {
    error = ERROR_FILE_INVALID;  // someone else's entry by now: left alone
  } else {
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
      error = LastError();
  }
  CloseHandle(handle);
  return error;
}

bool FileExists(const char* name) {
  if (name != nullptr && name[0] != 0 && IsDeviceName(name)) return true;
  return Attributes(name) != INVALID_FILE_ATTRIBUTES;
}

EntryKind KindOfEntry(const char* name) {
  if (name != nullptr && name[0] != 0 && IsDeviceName(name)) return EntryKind::kOther;
  const DWORD attributes = Attributes(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::kNone;
  const DWORD other =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  return (attributes & other) != 0 ? EntryKind::kOther : EntryKind::kPlainFile;
}

int CreateReplacement(const char* path, File* file) {
  if (replacement_.open) return ERROR_BUSY;
  if (path == nullptr || path[0] == 0) return ERROR_INVALID_NAME;
  if (!windows::WidePath(path, replacement_.target, windows::kWidePathCapacity))
    return ERROR_FILENAME_EXCED_RANGE;
  if (IsDeviceName(path)) {
    // A device is written in place and never emptied; a pipe without a reader fails here.
    const HANDLE handle =
        CreateFileW(replacement_.target, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    replacement_.open = true;
    replacement_.direct = true;
    replacement_.handle = handle;
    file->handle = IntOf(handle);
    return 0;
  }
  // A directory, a read-only file and a link (never followed) are refused; the move below
  // replaces whatever entry is under the name then, and writes through none.
  const DWORD attributes = GetFileAttributesW(replacement_.target);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return ERROR_ACCESS_DENIED;
  int length = 0;
  while (replacement_.target[length] != 0)
    ++length;
  // "NAME.~XXXXXXXX": a name of the process and a count, taken afresh when it exists.
  const DWORD seed = GetCurrentProcessId() << 12;
  for (DWORD attempt = 0; attempt < 100; ++attempt) {
    for (int i = 0; i < length; ++i)
      replacement_.temp[i] = replacement_.target[i];
    int n = length;
    replacement_.temp[n++] = '.';
    replacement_.temp[n++] = '~';
    const DWORD tag = seed + attempt;
    for (int shift = 28; shift >= 0; shift -= 4)
      replacement_.temp[n++] = static_cast<wchar_t>("0123456789ABCDEF"[(tag >> shift) & 15]);
    replacement_.temp[n] = 0;
    const HANDLE handle = CreateFileW(replacement_.temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return static_cast<int>(error);
    }
    replacement_.open = true;
    replacement_.direct = false;
    replacement_.handle = handle;
    file->handle = IntOf(handle);
    return 0;
  }
  return ERROR_FILE_EXISTS;
}

int CommitReplacement(File* file) {
  if (!replacement_.open || HandleOf(*file) != replacement_.handle) return ERROR_INVALID_HANDLE;
  int error = 0;
  if (replacement_.direct) {
    if (!CloseHandle(replacement_.handle)) error = LastError();
    ForgetReplacement(file);
    return error;
  }
  if (!FlushFileBuffers(replacement_.handle)) error = LastError();
  if (!CloseHandle(replacement_.handle) && error == 0) error = LastError();
  if (error == 0 && !MoveFileExW(replacement_.temp, replacement_.target,
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = LastError();
  if (error != 0) DeleteFileW(replacement_.temp);
  ForgetReplacement(file);
  return error;
}

void DiscardReplacement(File* file) {
  if (!replacement_.open || HandleOf(*file) != replacement_.handle) return;
  CloseHandle(replacement_.handle);
  if (!replacement_.direct) DeleteFileW(replacement_.temp);
  ForgetReplacement(file);
}

int ShortReadError() {
  return ERROR_HANDLE_EOF;
}

const char* FileErrorText(int error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "file not found";
    case ERROR_PATH_NOT_FOUND:
      return "path not found";
    case ERROR_ACCESS_DENIED:
      return "access denied";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "not enough memory";
    case ERROR_WRITE_PROTECT:
      return "the disk is write-protected";
    case ERROR_SHARING_VIOLATION:
      return "the file is in use";
    case ERROR_HANDLE_EOF:
      return "the file ends early";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return "the disk is full";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return "the file exists";
    case ERROR_INVALID_NAME:
      return "not a valid file name";
    case ERROR_FILENAME_EXCED_RANGE:
      return "the name is too long";
    case ERROR_FILE_TOO_LARGE:
      return "the file is too large";
    default:
      return "I/O error";
  }
}

}  // namespace platform
