// platform/linux/sys/memory.cpp - memory, a path made absolute, and a new file of a free name,
// for the stubs' freestanding base.
//
// Each block is its own mapping: the program takes a few large fixed blocks and gives them
// back whole, so a heap would only add code, and a block's pages cost memory only when used.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/linux/sys/raw.hpp"

namespace {

constexpr size_t kHeader = 16;  // the mapping's length, keeping the block 16-byte aligned
constexpr long kProtectReadWrite = 3;
constexpr long kMapPrivateAnonymous = 0x22;

}  // namespace

extern "C" {

void* malloc(size_t size) {
  if (size > (SIZE_MAX >> 1)) {
    errno = ENOMEM;
    return nullptr;
  }
  const size_t length = (size + kHeader + 4095) & ~size_t{4095};
  const long at =
      linux_base::Call(SYS_mmap, nullptr, length, kProtectReadWrite, kMapPrivateAnonymous, -1, 0);
  if (at == -1) return nullptr;
  auto* block = reinterpret_cast<size_t*>(at);
  *block = length;
  return reinterpret_cast<char*>(block) + kHeader;
}

void* calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  return malloc(count * size);  // fresh mappings are zero
}

void free(void* block) {
  if (block == nullptr) return;
  auto* start = reinterpret_cast<size_t*>(static_cast<char*>(block) - kHeader);
  linux_base::RawCall(SYS_munmap, reinterpret_cast<long>(start), static_cast<long>(*start));
}

// The path made absolute, with every link followed and no "." or ".." left, found one name at a
// time so that it needs no /proc (an empty root has none).
char* realpath(const char* path, char* out) {
  if (path == nullptr || out == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  if (path[0] == 0) {
    errno = ENOENT;
    return nullptr;
  }
  char rest[PATH_MAX];
  size_t rest_length = strlen(path);
  if (rest_length >= sizeof rest) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  memcpy(rest, path, rest_length + 1);
  char done[PATH_MAX];  // what is resolved, without a slash at its end ("" is the root)
  size_t n = 0;
  if (rest[0] != '/') {
    if (getcwd(done, sizeof done) == nullptr) return nullptr;
    n = strlen(done);
    if (n == 1) n = 0;
  }
  int links = 0;
  size_t at = 0;
  while (at < rest_length) {
    while (at < rest_length && rest[at] == '/')
      ++at;
    const size_t start = at;
    while (at < rest_length && rest[at] != '/')
      ++at;
    const size_t length = at - start;
    if (length == 0) break;
    if (length == 1 && rest[start] == '.') continue;
    if (length == 2 && rest[start] == '.' && rest[start + 1] == '.') {
      while (n > 0 && done[n - 1] != '/')
        --n;
      if (n > 0) --n;
      continue;
    }
    if (n + 1 + length >= sizeof done) {
      errno = ENAMETOOLONG;
      return nullptr;
    }
    done[n] = '/';
    memcpy(done + n + 1, rest + start, length);
    done[n + 1 + length] = 0;
    struct stat st;
    if (lstat(done, &st) != 0) return nullptr;
    if (S_ISLNK(st.st_mode)) {
      if (++links > 40) {
        errno = ELOOP;
        return nullptr;
      }
      char link[PATH_MAX];
      const ssize_t k = readlink(done, link, sizeof link);
      if (k < 0) return nullptr;
      const size_t tail = rest_length - at;
      if (static_cast<size_t>(k) + tail >= sizeof rest) {
        errno = ENAMETOOLONG;
        return nullptr;
      }
      // The link's text takes the place of its name; the rest of the path follows it.
      memmove(rest + k, rest + at, tail);
      memcpy(rest, link, static_cast<size_t>(k));
      rest_length = static_cast<size_t>(k) + tail;
      rest[rest_length] = 0;
      at = 0;
      if (link[0] == '/') n = 0;
      continue;
    }
    if (at < rest_length && !S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return nullptr;
    }
    n += 1 + length;
  }
  if (n == 0) done[n++] = '/';
  done[n] = 0;
  memcpy(out, done, n + 1);
  return out;
}

// Replaces the template's closing XXXXXX with random letters until the name is a new file.
int mkstemp(char* name) {
  const size_t length = strlen(name);
  if (length < 6 || memcmp(name + length - 6, "XXXXXX", 6) != 0) {
    errno = EINVAL;
    return -1;
  }
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (linux_base::Call(SYS_getrandom, random, sizeof random, 0) != sizeof random) {
      // A kernel without getrandom: the clock and the process tell the names apart.
      struct timespec now {};
      clock_gettime(CLOCK_MONOTONIC, &now);
      unsigned long mix = static_cast<unsigned long>(now.tv_nsec) * 2654435761u +
                          static_cast<unsigned long>(getpid()) + static_cast<unsigned>(attempt);
      for (unsigned char& r : random) {
        r = static_cast<unsigned char>(mix);
        mix = mix * 6364136223846793005ul + 1442695040888963407ul;
        r ^= static_cast<unsigned char>(mix >> 33);
      }
    }
    for (int i = 0; i < 6; ++i)
      name[length - 6 + i] = kLetters[random[i] % (sizeof kLetters - 1)];
    const int fd = open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // extern "C"
