// platform/posix/files.cpp - the file services on POSIX systems, shared by the backends.
#include "platform/files.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/files.hpp"

namespace platform {

namespace posix {
namespace {
ReadFaultHook read_fault_ = nullptr;
}  // namespace
void SetReadFaultHook(ReadFaultHook hook) {
  read_fault_ = hook;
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
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  file->handle = fd;
  return 0;
}

int WriteBytes(File file, const void* bytes, uint32_t count) {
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

}  // namespace platform
