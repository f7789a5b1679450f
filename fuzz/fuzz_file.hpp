// fuzz/fuzz_file.hpp - one scratch file per fuzzing process, rewritten for every input.
//
// The reader under test opens a file by its path, as the viewer opens its own program file, so
// each input is written out before it is run.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

class ScratchFile {
 public:
  explicit ScratchFile(const char* stem) {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr && dir[0] != 0 ? dir : "/tmp") + "/" + stem + "-" +
            std::to_string(getpid()) + ".bin";
  }
  ~ScratchFile() { unlink(path_.c_str()); }

  // Replaces the file's contents with the bytes; false when the file cannot be written.
  bool Write(const uint8_t* data, size_t size) const {
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < size) {
      ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
    return done == size;
  }

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Stops the run with a message: libFuzzer records the input that broke the property.
[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "fuzz: property broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
