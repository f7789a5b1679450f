// authoring/files.cpp - file reading and the temporary-name-then-rename write.
#include "authoring/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "authoring/error.hpp"

namespace authoring {

namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

mode_t CurrentUmask() {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// Reads what fd holds up to its end, or throws once it has given more than limit bytes.
std::string ReadToEnd(int fd, const std::string& path, uint64_t limit) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int e = errno;
      close(fd);
      throw Error(path, 0, 0, "cannot be read: " + Reason(e));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
    if (bytes.size() > limit) {
      close(fd);
      throw Error(path, 0, 0,
                  "is larger than " + std::to_string(limit >> 20) + " MiB, more than any document");
    }
  }
  close(fd);
  return bytes;
}

// Opens path for reading and returns the descriptor and what fstat says of it. Without block,
// the open does not wait for a writer (a named pipe) and reads do not wait for input.
int OpenForReading(const std::string& path, bool block, struct stat* st) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (block ? 0 : O_NONBLOCK));
  if (fd < 0) throw Error(path, 0, 0, "cannot be read: " + Reason(errno));
  if (fstat(fd, st) != 0) {
    int e = errno;
    close(fd);
    throw Error(path, 0, 0, "cannot be read: " + Reason(e));
  }
  if (S_ISDIR(st->st_mode)) {
    close(fd);
    throw Error(path, 0, 0, "is a folder, not a file");
  }
  return fd;
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  struct stat st;
  int fd = OpenForReading(path, true, &st);
  return ReadToEnd(fd, path, kTextFileLimit);
}

void ReadFileInPieces(const std::string& path,
                      const std::function<bool(const char*, size_t)>& take) {
  struct stat st;
  int fd = OpenForReading(path, true, &st);
  char buffer[65536];
  uint64_t total = 0;
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int e = errno;
      close(fd);
      throw Error(path, 0, 0, "cannot be read: " + Reason(e));
    }
    if (got == 0) break;
    total += static_cast<uint64_t>(got);
    if (total > kTextFileLimit) {
      close(fd);
      throw Error(path, 0, 0,
                  "is larger than " + std::to_string(kTextFileLimit >> 20) +
                      " MiB, more than any document");
    }
    bool more = false;
    try {
      more = take(buffer, static_cast<size_t>(got));
    } catch (...) {
      close(fd);
      throw;
    }
    if (!more) break;
  }
  close(fd);
}

Bytes ReadDocumentFile(const std::string& path) {
  struct stat st;
  int fd = OpenForReading(path, false, &st);
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    throw Error(path, 0, 0, "is not a regular file");
  }
  std::string bytes = ReadToEnd(fd, path, kDocumentFileLimit);
  return Bytes(bytes.begin(), bytes.end());
}

void WriteFileAtomically(const std::string& path, const std::string& bytes, bool executable) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = folder + "." + name + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) throw Error(path, 0, 0, "cannot be written: " + Reason(errno));
  const auto fail = [&](int error) {
    close(fd);
    unlink(temp.c_str());
    throw Error(path, 0, 0, "cannot be written: " + Reason(error));
  };
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) fail(errno);
    done += static_cast<size_t>(put);
  }
  mode_t mode = (executable ? 0777 : 0666) & ~CurrentUmask();
  if (fchmod(fd, mode) != 0) fail(errno);
  if (fsync(fd) != 0) fail(errno);
  if (close(fd) != 0) {
    int e = errno;
    unlink(temp.c_str());
    throw Error(path, 0, 0, "cannot be written: " + Reason(e));
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    int e = errno;
    unlink(temp.c_str());
    throw Error(path, 0, 0, "cannot be written: " + Reason(e));
  }
}

}  // namespace authoring
