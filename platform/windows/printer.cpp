// platform/windows/printer.cpp - printing through the Windows spooler to the default printer.
//
// Each job goes to the default printer as the datatype "TEXT" where its print processor takes
// it (so that a printer without a text mode of its own still prints the plain text), else
// "RAW". The spooler's functions live in winspool.drv, which is loaded at the first print
// command: a reader who never prints never loads it, and the program imports nothing but the
// system's core libraries.
#include "platform/windows/windows.hpp"

#include "platform/platform.hpp"

namespace {

// Windows' own declarations of the spooler's structures, which the lean headers leave out.
struct DocInfo1 {
  LPWSTR name;
  LPWSTR output_file;
  LPWSTR datatype;
};
struct PrinterInfo6 {
  DWORD status;
};

using GetDefaultPrinterFn = BOOL(WINAPI*)(LPWSTR, LPDWORD);
using OpenPrinterFn = BOOL(WINAPI*)(LPWSTR, HANDLE*, void*);
using ClosePrinterFn = BOOL(WINAPI*)(HANDLE);
using GetPrinterFn = BOOL(WINAPI*)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD);
using StartDocPrinterFn = DWORD(WINAPI*)(HANDLE, DWORD, LPBYTE);
using StartPagePrinterFn = BOOL(WINAPI*)(HANDLE);
using WritePrinterFn = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD);
using EndPagePrinterFn = BOOL(WINAPI*)(HANDLE);
using EndDocPrinterFn = BOOL(WINAPI*)(HANDLE);

struct Spooler {
  bool loaded;
  bool present;
  GetDefaultPrinterFn get_default;
  OpenPrinterFn open;
  ClosePrinterFn close;
  GetPrinterFn get;
  StartDocPrinterFn start_doc;
  StartPagePrinterFn start_page;
  WritePrinterFn write;
  EndPagePrinterFn end_page;
  EndDocPrinterFn end_doc;
};
Spooler spooler_;

// The printer's states that stop a job (PRINTER_STATUS_* of the spooler).
constexpr DWORD kStopped = 0x00000001 | 0x00000002 | 0x00000008 | 0x00000010 | 0x00000040 |
                           0x00000080 | 0x00001000 | 0x00002000 | 0x00080000 | 0x00400000;
constexpr DWORD kLevelStatus = 6;

HANDLE job_ = nullptr;
const char* error_ = "";

template <typename F>
void Take(HMODULE module, const char* name, F* function) {
  *function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool LoadSpooler() {
  if (spooler_.loaded) return spooler_.present;
  spooler_.loaded = true;
  const HMODULE module = LoadLibraryW(L"winspool.drv");
  if (module == nullptr) return false;
  Take(module, "GetDefaultPrinterW", &spooler_.get_default);
  Take(module, "OpenPrinterW", &spooler_.open);
  Take(module, "ClosePrinter", &spooler_.close);
  Take(module, "GetPrinterW", &spooler_.get);
  Take(module, "StartDocPrinterW", &spooler_.start_doc);
  Take(module, "StartPagePrinter", &spooler_.start_page);
  Take(module, "WritePrinter", &spooler_.write);
  Take(module, "EndPagePrinter", &spooler_.end_page);
  Take(module, "EndDocPrinter", &spooler_.end_doc);
  spooler_.present = spooler_.get_default && spooler_.open && spooler_.close && spooler_.get &&
                     spooler_.start_doc && spooler_.start_page && spooler_.write &&
                     spooler_.end_page && spooler_.end_doc;
  return spooler_.present;
}

// The default printer, opened; null when there is none.
HANDLE OpenDefault() {
  if (!LoadSpooler()) return nullptr;
  wchar_t name[256];
  DWORD size = sizeof name / sizeof name[0];
  if (!spooler_.get_default(name, &size)) return nullptr;
  HANDLE printer = nullptr;
  if (!spooler_.open(name, &printer, nullptr)) return nullptr;
  return printer;
}

}  // namespace

namespace platform {

void OpenPrinterDevice() {}

bool PrinterReady() {
  const HANDLE printer = OpenDefault();
  if (printer == nullptr) return false;
  PrinterInfo6 info = {};
  DWORD needed = 0;
  const bool known = spooler_.get(printer, kLevelStatus, reinterpret_cast<LPBYTE>(&info),
                                  sizeof info, &needed) != 0;
  spooler_.close(printer);
  return known && (info.status & kStopped) == 0;
}

int StartPrintJob() {
  error_ = "";
  job_ = OpenDefault();
  if (job_ == nullptr) {
    error_ = "there is no default printer";
    return 1;
  }
  wchar_t name[] = L"selfdoc";
  wchar_t text[] = L"TEXT";
  wchar_t raw[] = L"RAW";
  DocInfo1 doc = {name, nullptr, text};
  if (spooler_.start_doc(job_, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
    doc.datatype = raw;
    if (spooler_.start_doc(job_, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
      spooler_.close(job_);
      job_ = nullptr;
      error_ = "the printer refused the job";
      return 1;
    }
  }
  spooler_.start_page(job_);
  return 0;
}

int SendToPrinter(const uint8_t* bytes, uint32_t count) {
  if (job_ == nullptr) return 1;
  while (count > 0) {
    DWORD put = 0;
    if (!spooler_.write(job_, const_cast<uint8_t*>(bytes), count, &put) || put == 0) {
      spooler_.end_doc(job_);
      spooler_.close(job_);
      job_ = nullptr;
      error_ = "the printer stopped taking the job";
      return 1;
    }
    bytes += put;
    count -= put;
  }
  return 0;
}

int FinishPrintJob() {
  if (job_ == nullptr) return 1;
  spooler_.end_page(job_);
  const bool done = spooler_.end_doc(job_) != 0;
  spooler_.close(job_);
  job_ = nullptr;
  if (done) return 0;
  error_ = "the printer did not finish the job";
  return 1;
}

const char* PrinterError() {
  return error_;
}

}  // namespace platform
