// platform/dos/printer.cpp - the first parallel printer through the BIOS (int 17h).
//
// The bytes go out one at a time, each with the BIOS's status after it: a time-out, an I/O
// error or the end of the paper ends the job with that reason.
#include "platform/platform.hpp"

#include "platform/dos/bios.hpp"

namespace {

constexpr uint8_t kTimedOut = 0x01;
constexpr uint8_t kIoError = 0x08;
constexpr uint8_t kSelected = 0x10;
constexpr uint8_t kOutOfPaper = 0x20;
constexpr uint8_t kNotBusy = 0x80;

const char* error_ = "";

uint8_t Printer(uint32_t ax) {
  dos::Regs r;
  r.ax = ax;
  r.dx = 0;  // printer 0, LPT1
  dos::Interrupt<0x17>(r);
  return dos::Ah(r);
}

}  // namespace

namespace platform {

void OpenPrinterDevice() {}

bool PrinterReady() {
  const uint8_t status = Printer(0x0200);
  return (status & kNotBusy) != 0 && (status & kSelected) != 0 &&
         (status & (kOutOfPaper | kIoError | kTimedOut)) == 0;
}

int StartPrintJob() {
  error_ = "";
  return 0;
}

int SendToPrinter(const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t status = Printer(bytes[i]);
    if ((status & kOutOfPaper) != 0)
      error_ = "the printer is out of paper";
    else if ((status & kIoError) != 0)
      error_ = "printer I/O error";
    else if ((status & kTimedOut) != 0)
      error_ = "the printer timed out";
    else
      continue;
    return 1;
  }
  return 0;
}

int FinishPrintJob() {
  return 0;
}

const char* PrinterError() {
  return error_;
}

}  // namespace platform
