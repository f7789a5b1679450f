// platform/windows/printer.cpp - printing through the Windows spooler to the default printer.
//
// Each job goes to the default printer as the datatype "TEXT" where its print processor lists
// it (so that a printer without a text mode of its own still prints the plain text), else
// "RAW": the bytes as the print commands send them. A printer is ready when the spooler reports
// none of the states that stop a job (paused, offline, out of paper, an error). The spooler's
// functions live in winspool.drv, which is loaded at the first print command: a reader who never
// prints never loads it, and the program imports nothing but the system's core libraries.
#include "platform/windows/windows.hpp"

#include <winspool.h>

#include "platform/platform.hpp"

namespace {

using GetDefaultPrinterFn = BOOL(WINAPI*)(LPWSTR, LPDWORD);
using OpenPrinterFn = BOOL(WINAPI*)(LPWSTR, HANDLE*, PRINTER_DEFAULTSW*);
using ClosePrinterFn = BOOL(WINAPI*)(HANDLE);
using GetPrinterFn = BOOL(WINAPI*)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD);
using EnumDatatypesFn = BOOL(WINAPI*)(LPWSTR, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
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
  EnumDatatypesFn datatypes;
  StartDocPrinterFn start_doc;
  StartPagePrinterFn start_page;
  WritePrinterFn write;
  EndPagePrinterFn end_page;
  EndDocPrinterFn end_doc;
};
Spooler spooler_;

// The printer's states that stop a job.
constexpr DWORD kStopped =
    PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR | PRINTER_STATUS_PENDING_DELETION |
    PRINTER_STATUS_PAPER_JAM | PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_PAPER_PROBLEM |
    PRINTER_STATUS_OFFLINE | PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_NO_TONER |
    PRINTER_STATUS_USER_INTERVENTION | PRINTER_STATUS_DOOR_OPEN;

// The answers of GetPrinterW and EnumPrintProcessorDatatypesW: a record and its strings.
alignas(8) BYTE info_[8192];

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
  Take(module, "EnumPrintProcessorDatatypesW", &spooler_.datatypes);
  Take(module, "StartDocPrinterW", &spooler_.start_doc);
  Take(module, "StartPagePrinter", &spooler_.start_page);
  Take(module, "WritePrinter", &spooler_.write);
  Take(module, "EndPagePrinter", &spooler_.end_page);
  Take(module, "EndDocPrinter", &spooler_.end_doc);
  spooler_.present = spooler_.get_default && spooler_.open && spooler_.close && spooler_.get &&
                     spooler_.datatypes && spooler_.start_doc && spooler_.start_page &&
                     spooler_.write && spooler_.end_page && spooler_.end_doc;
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

// The printer's own description (level 2: its status, its print processor), or null.
const PRINTER_INFO_2W* Describe(HANDLE printer) {
  DWORD needed = 0;
  if (!spooler_.get(printer, 2, info_, sizeof info_, &needed)) return nullptr;
  return reinterpret_cast<const PRINTER_INFO_2W*>(info_);
}

bool Same(const wchar_t* a, const wchar_t* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Wine's print processor lists "TEXT", but its spooler hands only "RAW" jobs on to the print
// server and fails the others at their end; Wine is known by the function its ntdll adds.
bool SpoolerPassesOnlyRaw() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// "TEXT" when the printer's print processor takes it, else "RAW".
bool TakesText(HANDLE printer) {
  if (SpoolerPassesOnlyRaw()) return false;
  const PRINTER_INFO_2W* info = Describe(printer);
  if (info == nullptr || info->pPrintProcessor == nullptr) return false;
  wchar_t processor[64];
  int n = 0;
  for (; n < 63 && info->pPrintProcessor[n] != 0; ++n)
    processor[n] = info->pPrintProcessor[n];
  processor[n] = 0;
  DWORD needed = 0;
  DWORD count = 0;
  if (!spooler_.datatypes(nullptr, processor, 1, info_, sizeof info_, &needed, &count))
    return false;
  const auto* types = reinterpret_cast<const DATATYPES_INFO_1W*>(info_);
  for (DWORD i = 0; i < count; ++i)
    if (types[i].pName != nullptr && Same(types[i].pName, L"TEXT")) return true;
  return false;
}

}  // namespace

namespace platform {

void OpenPrinterDevice() {}

bool PrinterReady() {
  const HANDLE printer = OpenDefault();
  if (printer == nullptr) return false;
  const PRINTER_INFO_2W* info = Describe(printer);
  const bool ready = info != nullptr && (info->Status & kStopped) == 0;
  spooler_.close(printer);
  return ready;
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
  DOC_INFO_1W doc = {name, nullptr, TakesText(job_) ? text : raw};
  if (spooler_.start_doc(job_, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
    spooler_.close(job_);
    job_ = nullptr;
    error_ = "the printer refused the job";
    return 1;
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
