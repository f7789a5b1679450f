// authoring/files.cpp - reading text inputs, manifests, documents and stubs whole.
#include "authoring/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "authoring/error.hpp"
#include "authoring/html_target.hpp"

namespace authoring {

namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

// Hands what fd holds to take, a piece at a time, until its end or until take says it has
// enough; throws once the file has given more than limit bytes. fd is closed in every case.
void ReadPieces(int fd, const std::string& path, uint64_t limit,
                const std::function<bool(const char*, size_t)>& take) {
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
    if (total > limit) {
      close(fd);
      throw Error(path, 0, 0,
                  "is larger than " + std::to_string(limit >> 20) + " MiB, more than any document");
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

// Reads what fd holds up to its end, or throws once it has given more than limit bytes.
std::string ReadToEnd(int fd, const std::string& path, uint64_t limit) {
  std::string bytes;
  ReadPieces(fd, path, limit, [&](const char* piece, size_t length) {
    bytes.append(piece, length);
    return true;
  });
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
  ReadPieces(fd, path, kTextFileLimit, take);
}

Bytes ReadDocumentFile(const std::string& path, Bytes* page) {
  struct stat st;
  int fd = OpenForReading(path, false, &st);
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    throw Error(path, 0, 0, "is not a regular file");
  }
  std::string bytes = ReadToEnd(fd, path, kDocumentFileLimit);
  Bytes file(bytes.begin(), bytes.end());
  if (page != nullptr) page->clear();
  if (!IsHtmlPage(file)) return file;
  Bytes image = ImageOfPage(file, path);
  if (page != nullptr) *page = std::move(file);
  return image;
}

}  // namespace authoring
