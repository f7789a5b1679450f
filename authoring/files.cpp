// authoring/files.cpp - reading text inputs, manifests, documents and stubs whole.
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

}  // namespace authoring
