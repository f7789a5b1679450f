// platform/linux/output.cpp - standard output and the output encoding, for the programs that
// run in a terminal.
//
// Linux tools read UTF-8, so whatever the program writes beside the screen is UTF-8.
// Standard output goes through the C library's buffer: the text of a long document is written
// in large pieces, and the last piece leaves at FlushStandardOutput.
#include "platform/platform.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

TextEncoding OutputEncoding() {
  return TextEncoding::kUtf8;
}

bool StandardOutputIsScreen() {
  return isatty(STDOUT_FILENO) == 1;
}

int WriteStandardOutput(const uint8_t* bytes, uint32_t count) {
  if (count == 0) return 0;
  errno = 0;
  if (std::fwrite(bytes, 1, count, stdout) != count) return errno != 0 ? errno : EIO;
  return 0;
}

int FlushStandardOutput() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return errno != 0 ? errno : EIO;
  return 0;
}

}  // namespace platform
