// platform/posix/files.cpp - the file services on POSIX systems, shared by the backends.
#include "platform/platform.hpp"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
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

namespace {

bool SameObject(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
         (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

// The folder of path and the name in it: "a/b/c" is "a/b" and "c", "c" is "." and "c".
int OpenFolder(const char* path, char (&base)[NAME_MAX + 1]) {
  const char* slash = ::strrchr(path, '/');
  const char* name = slash == nullptr ? path : slash + 1;
  if (name[0] == 0) return -EISDIR;  // "dir/" names a directory
  if (::snprintf(base, sizeof base, "%s", name) >= int{sizeof base}) return -ENAMETOOLONG;
  char folder[PATH_MAX];
  if (slash == nullptr) {
    ::snprintf(folder, sizeof folder, ".");
  } else if (slash == path) {
    ::snprintf(folder, sizeof folder, "/");
  } else if (::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(slash - path), path) >=
             int{sizeof folder}) {
    return -ENAMETOOLONG;
  }
  const int fd = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd >= 0 ? fd : -errno;
}

// The file CreateFile made last, for EraseFile: the folder it was made in, its name there and
// its identity, so that the name is erased only in that folder and only while it is that file
// (a folder of the name swapped for a link meanwhile cannot have another file erased). All
// zero when there is none.
struct Created {
  bool set;
  int folder;
  dev_t device;
  ino_t inode;
  char base[NAME_MAX + 1];
  char path[PATH_MAX];
};
Created created_;

void ForgetCreated() {
  if (created_.set) ::close(created_.folder);
  created_ = Created{};
}

}  // namespace

int CreateFile(const char* path, File* file) {
  Created c{};
  if (::snprintf(c.path, sizeof c.path, "%s", path) >= int{sizeof c.path}) return ENAMETOOLONG;
  const int folder = OpenFolder(path, c.base);
  if (folder < 0) return -folder;
  const int fd =
      ::openat(folder, c.base, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    ::close(folder);
    return error;
  }
  ForgetCreated();
  c.set = true;
  c.folder = folder;
  c.device = st.st_dev;
  c.inode = st.st_ino;
  created_ = c;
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
  if (!created_.set || ::strcmp(path, created_.path) != 0) return ::unlink(path) == 0 ? 0 : errno;
  struct stat st;
  int error = 0;
  if (::fstatat(created_.folder, created_.base, &st, AT_SYMLINK_NOFOLLOW) != 0)
    error = errno;
  else if (st.st_dev != created_.device || st.st_ino != created_.inode)
    error = ESTALE;  // someone else's entry by now: left alone
  else if (::unlinkat(created_.folder, created_.base, 0) != 0)
    error = errno;
  ForgetCreated();
  return error;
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
// Everything after the first look is done through that directory's descriptor and on the
// entry's own object, so that an entry swapped meanwhile (a link put in its place, a pipe) is
// never written through.
namespace {
// All zero when there is none, so that the record costs the program file no initial data.
struct Replacement {
  bool open;
  bool direct;  // a device or pipe: written in place, there is nothing to rename
  int fd;
  int folder;  // the target's directory (direct: unused)
  char base[NAME_MAX + 1];
  char temp[NAME_MAX + 1];
};
Replacement replacement_;

void ForgetReplacement(File* file) {
  if (replacement_.open && !replacement_.direct) ::close(replacement_.folder);
  replacement_ = Replacement{};
  file->handle = -1;
}

// A hidden name beside the target's, new in the folder: ".NAME." and six letters.
int CreateTemporary(int folder, const char* base, char (&temp)[NAME_MAX + 1]) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t seed = static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(now.tv_sec) << 20 ^
                  static_cast<uint64_t>(::getpid()) << 40;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char letters[7];
    for (int i = 0; i < 6; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      letters[i] = kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    letters[6] = 0;
    if (::snprintf(temp, sizeof temp, ".%s.%s", base, letters) >= int{sizeof temp}) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const int fd =
        ::openat(folder, temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// A device or a pipe cannot be replaced, only written to: opened as the object looked at, never
// followed through a link, never emptied, and a pipe without a reader fails at once instead of
// stopping the program in the open.
int OpenDirect(int folder, const char* base, const struct stat& seen, File* file) {
  const int fd = ::openat(folder, base, O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return errno;
  struct stat now;
  if (::fstat(fd, &now) != 0 || !SameObject(now, seen)) {
    ::close(fd);
    return ESTALE;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Replacement r{};
  r.open = true;
  r.direct = true;
  r.fd = fd;
  r.folder = -1;
  replacement_ = r;
  file->handle = fd;
  return 0;
}
}  // namespace

int CreateReplacement(const char* path, File* file) {
  if (replacement_.open) return EBUSY;
  Replacement r{};
  const int folder = OpenFolder(path, r.base);
  if (folder < 0) return -folder;
  struct stat st;
  // The entry itself: a link is not followed but refused, like any name that is not what it
  // was when the viewer looked at it.
  const bool exists = ::fstatat(folder, r.base, &st, AT_SYMLINK_NOFOLLOW) == 0;
  int error = exists || errno == ENOENT ? 0 : errno;
  mode_t mode = 0;
  if (error == 0 && exists) {
    if (S_ISLNK(st.st_mode)) {
      error = ELOOP;
    } else if (S_ISDIR(st.st_mode)) {
      error = EISDIR;
    } else if (::faccessat(folder, r.base, W_OK, 0) != 0) {
      error = errno;
    } else if (!S_ISREG(st.st_mode)) {
      error = OpenDirect(folder, r.base, st, file);
      ::close(folder);
      return error;
    } else if ((st.st_mode & 0222) == 0) {
      // A file whose mode allows nobody to write is read-only even for the superuser, who could
      // otherwise replace it by the rename.
      error = EACCES;
    }
    mode = st.st_mode & 07777;
  } else if (error == 0) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  int fd = -1;
  if (error == 0) {
    fd = CreateTemporary(folder, r.base, r.temp);
    if (fd < 0) error = errno;
  }
  if (error == 0 && ::fchmod(fd, mode) != 0) {
    error = errno;
    ::close(fd);
    ::unlinkat(folder, r.temp, 0);
  }
  if (error != 0) {
    ::close(folder);
    return error;
  }
  r.open = true;
  r.fd = fd;
  r.folder = folder;
  replacement_ = r;
  file->handle = fd;
  return 0;
}

int CommitReplacement(File* file) {
  if (!replacement_.open || file->handle != replacement_.fd) return EBADF;
  Replacement& r = replacement_;
  int error = 0;
  if (!r.direct && ::fsync(r.fd) != 0) error = errno;
  if (::close(r.fd) != 0 && error == 0) error = errno;
  if (!r.direct) {
    // Renamed in the folder looked at: whatever entry holds the name by now is replaced, and
    // nothing it may point to is touched.
    if (error == 0 && ::renameat(r.folder, r.temp, r.folder, r.base) != 0) error = errno;
    if (error != 0) ::unlinkat(r.folder, r.temp, 0);
  }
  ForgetReplacement(file);
  return error;
}

void DiscardReplacement(File* file) {
  if (!replacement_.open || file->handle != replacement_.fd) return;
  ::close(replacement_.fd);
  if (!replacement_.direct) ::unlinkat(replacement_.folder, replacement_.temp, 0);
  ForgetReplacement(file);
}

int ShortReadError() {
  return EIO;
}

const char* FileErrorText(int error) {
  return ::strerror(error);
}

}  // namespace platform
