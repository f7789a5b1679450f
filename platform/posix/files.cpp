// platform/posix/files.cpp - the file services on POSIX systems, shared by the backends.
#include "platform/platform.hpp"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/headless/faults.hpp"

namespace platform {

namespace posix {
namespace {
ReadFaultHook read_fault_ = nullptr;
WriteFaultHook write_fault_ = nullptr;
}  // namespace
void SetReadFaultHook(ReadFaultHook hook) {
  read_fault_ = hook;
}
void SetWriteFaultHook(WriteFaultHook hook) {
  write_fault_ = hook;
}
}  // namespace posix

int OpenForReading(const char* path, File* file) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return error;
  }
  file->handle = fd;
  return 0;
}

int FileSize(File file, uint32_t* size) {
  struct stat st;
  if (::fstat(file.handle, &st) != 0) return errno;
  // The container's positions are 32-bit; a larger file is not one of ours.
  if (st.st_size > 0xFFFFFFFFLL) return EFBIG;
  *size = static_cast<uint32_t>(st.st_size);
  return 0;
}

int FilePosition(File file, uint32_t* position) {
  off_t at = ::lseek(file.handle, 0, SEEK_CUR);
  if (at < 0) return errno;
  *position = static_cast<uint32_t>(at);
  return 0;
}

int SeekTo(File file, uint32_t position) {
  if (::lseek(file.handle, static_cast<off_t>(position), SEEK_SET) < 0) return errno;
  return 0;
}

int ReadBlock(File file, void* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  if (posix::read_fault_ != nullptr) {
    int error = posix::read_fault_();
    if (error != 0) return error;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  while (*got < count) {
    ssize_t n = ::read(file.handle, out + *got, count - *got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    *got += static_cast<uint32_t>(n);
  }
  return 0;
}

int CloseFile(File* file) {
  if (file->handle < 0) return 0;
  int result = ::close(file->handle) == 0 ? 0 : errno;
  file->handle = -1;
  return result;
}

int CreateFile(const char* path, File* file) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  file->handle = fd;
  return 0;
}

bool NameTaken(int error) {
  return error == EEXIST;
}

int WriteBytes(File file, const void* bytes, uint32_t count) {
  if (posix::write_fault_ != nullptr) {
    int error = posix::write_fault_();
    if (error != 0) return error;
  }
  const auto* in = static_cast<const uint8_t*>(bytes);
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::write(file.handle, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<uint32_t>(n);
  }
  return 0;
}

int EraseFile(const char* path) {
  return ::unlink(path) == 0 ? 0 : errno;
}

bool FileExists(const char* name) {
  struct stat st;
  return name != nullptr && name[0] != 0 && ::lstat(name, &st) == 0;
}

EntryKind KindOfEntry(const char* name) {
  struct stat st;
  if (name == nullptr || name[0] == 0 || ::lstat(name, &st) != 0) return EntryKind::kNone;
  return S_ISREG(st.st_mode) ? EntryKind::kPlainFile : EntryKind::kOther;
}

// The replacement is written under a hidden temporary name in the target's own directory, so
// that the final rename is atomic and a file cut short by a failure never carries the name.
namespace {
// All zero when there is none, so that the record costs the program file no initial data.
struct Replacement {
  bool open;
  bool direct;  // a device or pipe: written in place, there is nothing to rename
  int fd;
  char target[PATH_MAX];
  char temp[PATH_MAX];
};
Replacement replacement_;

void ForgetReplacement(File* file) {
  replacement_ = Replacement{};
  file->handle = -1;
}
}  // namespace

int CreateReplacement(const char* path, File* file) {
  if (replacement_.open) return EBUSY;
  Replacement r{};
  struct stat st;
  bool exists = ::lstat(path, &st) == 0;
  // A link is followed, so that the file it names is replaced and the link stays a link.
  if (exists && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path, resolved) == nullptr || ::stat(resolved, &st) != 0) return errno;
    if (::snprintf(r.target, sizeof r.target, "%s", resolved) >= int{sizeof r.target})
      return ENAMETOOLONG;
  } else if (::snprintf(r.target, sizeof r.target, "%s", path) >= int{sizeof r.target}) {
    return ENAMETOOLONG;
  }
  mode_t mode = 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (::access(r.target, W_OK) != 0) return errno;
    if (!S_ISREG(st.st_mode)) {
      // A device or a pipe cannot be replaced, only written to. A pipe without a reader fails
      // at once instead of stopping the program in the open.
      int fd = ::open(r.target, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      if (fd < 0) return errno;
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      r.open = true;
      r.fd = fd;
      r.direct = true;
      replacement_ = r;
      file->handle = fd;
      return 0;
    }
    // A file whose mode allows nobody to write is read-only even for the superuser, who could
    // otherwise replace it by the rename.
    if ((st.st_mode & 0222) == 0) return EACCES;
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const char* slash = ::strrchr(r.target, '/');
  int dir_length = slash == nullptr ? 0 : static_cast<int>(slash - r.target) + 1;
  const char* base = r.target + dir_length;
  if (::snprintf(r.temp, sizeof r.temp, "%.*s.%s.XXXXXX", dir_length, r.target, base) >=
      int{sizeof r.temp})
    return ENAMETOOLONG;
  int fd = ::mkstemp(r.temp);
  if (fd < 0) return errno;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  if (::fchmod(fd, mode) != 0) {
    int error = errno;
    ::close(fd);
    ::unlink(r.temp);
    return error;
  }
  r.open = true;
  r.fd = fd;
  replacement_ = r;
  file->handle = fd;
  return 0;
}

int CommitReplacement(File* file) {
  if (!replacement_.open || file->handle != replacement_.fd) return EBADF;
  int error = 0;
  if (!replacement_.direct && ::fsync(replacement_.fd) != 0) error = errno;
  if (::close(replacement_.fd) != 0 && error == 0) error = errno;
  if (!replacement_.direct) {
    if (error == 0 && ::rename(replacement_.temp, replacement_.target) != 0) error = errno;
    if (error != 0) ::unlink(replacement_.temp);
  }
  ForgetReplacement(file);
  return error;
}

void DiscardReplacement(File* file) {
  if (!replacement_.open || file->handle != replacement_.fd) return;
  ::close(replacement_.fd);
  if (!replacement_.direct) ::unlink(replacement_.temp);
  ForgetReplacement(file);
}

int ShortReadError() {
  return EIO;
}

const char* FileErrorText(int error) {
  return ::strerror(error);
}

}  // namespace platform
