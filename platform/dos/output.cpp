// platform/dos/output.cpp - standard output on DOS: handle 1, code page 437 as it stands, lines
// ended with CR LF.
#include "platform/platform.hpp"

#include "platform/dos/bios.hpp"

namespace {

constexpr int kDiskFull = 39;
constexpr uint16_t kDevice = 0x80;         // device information: a device, not a file
constexpr uint16_t kConsoleOutput = 0x02;  // the device is the console's output

}  // namespace

namespace platform {

TextEncoding OutputEncoding() {
  return TextEncoding::kCp437;
}

bool StandardOutputIsScreen() {
  // IOCTL "get device information" on handle 1: a file or another device (a printer, NUL) is
  // no screen.
  dos::Regs r;
  r.ax = 0x4400;
  r.bx = 1;
  dos::Interrupt<0x21>(r);
  if (r.carry) return false;
  return (r.dx & kDevice) != 0 && (r.dx & kConsoleOutput) != 0;
}

// A DOS text ends its lines with CR LF: each LF of the core's text goes out as the pair.
int WriteStandardOutput(const uint8_t* bytes, uint32_t count) {
  static const uint8_t kLineEnd[2] = {'\r', '\n'};
  while (count > 0) {
    uint32_t n = 0;
    while (n < count && n < 0x8000 && bytes[n] != '\n')
      ++n;
    const bool line_end = n == 0;
    const uint8_t* from = line_end ? kLineEnd : bytes;
    const uint32_t length = line_end ? 2 : n;
    dos::Regs r;
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = length;
    r.dx = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(from));
    dos::Interrupt<0x21>(r);
    if (r.carry) return dos::Ax(r);
    // DOS reports a full disk as a short write.
    if (dos::Ax(r) < length) return kDiskFull;
    if (line_end) n = 1;
    bytes += n;
    count -= n;
  }
  return 0;
}

int FlushStandardOutput() {
  return 0;
}

}  // namespace platform
