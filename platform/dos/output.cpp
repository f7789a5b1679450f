// platform/dos/output.cpp - standard output on DOS: handle 1, code page 437 as it stands.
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

int WriteStandardOutput(const uint8_t* bytes, uint32_t count) {
  while (count > 0) {
    const uint32_t n = count < 0x8000 ? count : 0x8000;
    dos::Regs r;
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = n;
    r.dx = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bytes));
    dos::Interrupt<0x21>(r);
    if (r.carry) return dos::Ax(r);
    // DOS reports a full disk as a short write.
    if (dos::Ax(r) < n) return kDiskFull;
    bytes += n;
    count -= n;
  }
  return 0;
}

int FlushStandardOutput() {
  return 0;
}

}  // namespace platform
