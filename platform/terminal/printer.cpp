// platform/terminal/printer.cpp - the printer of the terminal backend: the default CUPS
// destination.
//
// libcups is loaded when the first print command asks whether the printer is ready, so that a
// reader who never prints pays nothing for it and a system without CUPS still shows documents.
// The destination is the one libcups itself chooses (CUPS_SERVER, LPDEST/PRINTER, lpoptions,
// the server's default); the job takes that destination's options as lp would, nothing of ours.
//
// A job's bytes are collected and handed to CUPS whole when the job is finished, so that a
// job never reaches the queue half made. A raw queue gets them unchanged; a queue with a
// driver gets them as UTF-8 text with the code page 437 glyphs of the screen, line ends and
// form feeds kept as controls.
#include <cups/cups.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/socket.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/printer.hpp"
#include "platform/system.hpp"
#include "platform/terminal/print_stream.hpp"

namespace platform {

namespace {

// The library's calls, found by name once it is loaded; the types come from its header.
struct CupsLibrary {
  void* handle = nullptr;
  decltype(&::cupsGetNamedDest) GetNamedDest = nullptr;
  decltype(&::cupsFreeDests) FreeDests = nullptr;
  decltype(&::cupsGetOption) GetOption = nullptr;
  decltype(&::cupsServer) Server = nullptr;
  decltype(&::ippPort) Port = nullptr;
  decltype(&::cupsEncryption) Encryption = nullptr;
  decltype(&::httpConnect2) Connect = nullptr;
  decltype(&::httpClose) Close = nullptr;
  decltype(&::cupsCopyDestInfo) CopyDestInfo = nullptr;
  decltype(&::cupsFreeDestInfo) FreeDestInfo = nullptr;
  decltype(&::cupsCreateDestJob) CreateDestJob = nullptr;
  decltype(&::cupsStartDestDocument) StartDestDocument = nullptr;
  decltype(&::cupsWriteRequestData) WriteRequestData = nullptr;
  decltype(&::cupsFinishDestDocument) FinishDestDocument = nullptr;
  decltype(&::cupsCancelDestJob) CancelDestJob = nullptr;
  decltype(&::cupsLastErrorString) LastErrorString = nullptr;
};

// The raw format's name; libcups 3 no longer defines it, CUPS schedulers still take it.
constexpr const char* kRawFormat = "application/vnd.cups-raw";
constexpr const char* kTextFormat = "text/plain";
constexpr int kConnectTimeoutMs = 30000;
constexpr size_t kWriteChunk = 32768;

struct PrinterState {
  CupsLibrary cups;
  bool load_tried = false;
  bool job_open = false;
  std::vector<uint8_t> job;
  std::string error;
};

PrinterState& P() {
  static PrinterState state;
  return state;
}

template <typename F>
bool Find(void* handle, const char* name, F* out) {
  *out = reinterpret_cast<F>(::dlsym(handle, name));
  return *out != nullptr;
}

// Loads libcups once; false (with the reason kept) when it is not there.
bool LoadCups() {
  PrinterState& p = P();
  if (p.cups.handle != nullptr) return true;
  if (p.load_tried) return false;
  p.load_tried = true;
  void* handle = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    p.error = "the CUPS library (libcups.so.2) is not installed";
    return false;
  }
  CupsLibrary c;
  c.handle = handle;
  bool found =
      Find(handle, "cupsGetNamedDest", &c.GetNamedDest) &&
      Find(handle, "cupsFreeDests", &c.FreeDests) && Find(handle, "cupsGetOption", &c.GetOption) &&
      Find(handle, "cupsServer", &c.Server) && Find(handle, "ippPort", &c.Port) &&
      Find(handle, "cupsEncryption", &c.Encryption) && Find(handle, "httpConnect2", &c.Connect) &&
      Find(handle, "httpClose", &c.Close) && Find(handle, "cupsCopyDestInfo", &c.CopyDestInfo) &&
      Find(handle, "cupsFreeDestInfo", &c.FreeDestInfo) &&
      Find(handle, "cupsCreateDestJob", &c.CreateDestJob) &&
      Find(handle, "cupsStartDestDocument", &c.StartDestDocument) &&
      Find(handle, "cupsWriteRequestData", &c.WriteRequestData) &&
      Find(handle, "cupsFinishDestDocument", &c.FinishDestDocument) &&
      Find(handle, "cupsCancelDestJob", &c.CancelDestJob) &&
      Find(handle, "cupsLastErrorString", &c.LastErrorString);
  if (!found) {
    ::dlclose(handle);
    p.error = "the CUPS library (libcups.so.2) lacks the destination calls";
    return false;
  }
  p.cups = c;
  return true;
}

std::string LastCupsError(const char* what) {
  const char* why = P().cups.LastErrorString();
  std::string text = what;
  if (why != nullptr && why[0] != 0) text += std::string(": ") + why;
  return text;
}

// The default destination with its present state, or null (the reason kept).
cups_dest_t* DefaultDestination() {
  PrinterState& p = P();
  cups_dest_t* dest = p.cups.GetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest == nullptr) p.error = LastCupsError("no default printer");
  return dest;
}

const char* Option(const cups_dest_t* dest, const char* name) {
  return P().cups.GetOption(name, dest->num_options, dest->options);
}

// Why the destination cannot take a job now; empty when it can.
std::string WhyNotReady(const cups_dest_t* dest) {
  return terminal::WhyNotReady(dest->name, Option(dest, "printer-is-accepting-jobs"),
                               Option(dest, "printer-state"),
                               Option(dest, "printer-state-reasons"));
}

// A queue without a driver: CUPS passes what it gets straight to the device.
bool IsRawQueue(const cups_dest_t* dest) {
  const char* model = Option(dest, "printer-make-and-model");
  return model != nullptr && std::strcmp(model, "Local Raw Printer") == 0;
}

// The job's title: the name of the program file, which is the document's file.
std::string JobTitle() {
  const char* path = ProgramPath();
  const char* slash = path != nullptr ? std::strrchr(path, '/') : nullptr;
  std::string title = slash != nullptr ? slash + 1 : (path != nullptr ? path : "");
  return title.empty() ? std::string("selfdoc") : title;
}

http_t* ConnectToServer() {
  const CupsLibrary& c = P().cups;
  return c.Connect(c.Server(), c.Port(), nullptr, AF_UNSPEC, c.Encryption(), 1, kConnectTimeoutMs,
                   nullptr);
}

// A job that was created but could not be completed is cancelled over a fresh connection
// (the one it was sent on may be broken), so that nothing of it is printed.
void CancelJob(cups_dest_t* dest, int job_id) {
  const CupsLibrary& c = P().cups;
  http_t* http = ConnectToServer();
  if (http == nullptr) return;
  c.CancelDestJob(http, dest, job_id);
  c.Close(http);
}

// Hands the collected job to CUPS; the reason is kept when that fails.
bool SubmitJob(const std::vector<uint8_t>& bytes) {
  PrinterState& p = P();
  const CupsLibrary& c = p.cups;
  cups_dest_t* dest = DefaultDestination();
  if (dest == nullptr) return false;
  std::string not_ready = WhyNotReady(dest);
  if (!not_ready.empty()) {
    p.error = not_ready;
    c.FreeDests(1, dest);
    return false;
  }
  const bool raw = IsRawQueue(dest);
  const std::vector<uint8_t> text = raw ? std::vector<uint8_t>() : terminal::DriverText(bytes);
  const std::vector<uint8_t>& data = raw ? bytes : text;

  http_t* http = ConnectToServer();
  if (http == nullptr) {
    p.error = LastCupsError("the print server cannot be reached");
    c.FreeDests(1, dest);
    return false;
  }
  cups_dinfo_t* info = c.CopyDestInfo(http, dest);
  int job_id = 0;
  bool done = false;
  if (info == nullptr) {
    p.error = LastCupsError("the printer cannot be asked for its settings");
  } else {
    const std::string title = JobTitle();
    ipp_status_t status =
        c.CreateDestJob(http, dest, info, &job_id, title.c_str(), dest->num_options, dest->options);
    if (status > IPP_STATUS_OK_CONFLICTING || job_id <= 0) {
      p.error = LastCupsError("the job cannot be created");
      job_id = 0;
    } else if (c.StartDestDocument(http, dest, info, job_id, title.c_str(),
                                   raw ? kRawFormat : kTextFormat, 0, nullptr,
                                   1) != HTTP_STATUS_CONTINUE) {
      p.error = LastCupsError("the printer refused the document");
    } else {
      bool written = true;
      for (size_t at = 0; written && at < data.size(); at += kWriteChunk) {
        size_t n = data.size() - at < kWriteChunk ? data.size() - at : kWriteChunk;
        written = c.WriteRequestData(http, reinterpret_cast<const char*>(data.data() + at), n) ==
                  HTTP_STATUS_CONTINUE;
      }
      ipp_status_t finished = c.FinishDestDocument(http, dest, info);
      if (!written || finished > IPP_STATUS_OK_CONFLICTING)
        p.error = LastCupsError("the printer refused the document");
      else
        done = true;
    }
    c.FreeDestInfo(info);
  }
  c.Close(http);
  if (!done && job_id > 0) CancelJob(dest, job_id);
  c.FreeDests(1, dest);
  return done;
}

// A server that closes the connection while the job is written must not end the program.
class NoBrokenPipeSignal {
 public:
  NoBrokenPipeSignal() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~NoBrokenPipeSignal() { ::sigaction(SIGPIPE, &saved_, nullptr); }
  NoBrokenPipeSignal(const NoBrokenPipeSignal&) = delete;
  NoBrokenPipeSignal& operator=(const NoBrokenPipeSignal&) = delete;

 private:
  struct sigaction saved_ = {};
};

}  // namespace

void OpenPrinterDevice() {}

bool PrinterReady() {
  PrinterState& p = P();
  if (!LoadCups()) return false;
  NoBrokenPipeSignal guard;
  cups_dest_t* dest = DefaultDestination();
  if (dest == nullptr) return false;
  p.error = WhyNotReady(dest);
  p.cups.FreeDests(1, dest);
  return p.error.empty();
}

int StartPrintJob() {
  PrinterState& p = P();
  if (!LoadCups()) return 1;
  p.job.clear();
  p.job_open = true;
  return 0;
}

int SendToPrinter(const uint8_t* bytes, uint32_t count) {
  PrinterState& p = P();
  if (!p.job_open) {
    p.error = "no print job is open";
    return 1;
  }
  p.job.insert(p.job.end(), bytes, bytes + count);
  return 0;
}

int FinishPrintJob() {
  PrinterState& p = P();
  if (!p.job_open) {
    p.error = "no print job is open";
    return 1;
  }
  p.job_open = false;
  std::vector<uint8_t> bytes;
  bytes.swap(p.job);
  NoBrokenPipeSignal guard;
  return SubmitJob(bytes) ? 0 : 1;
}

void AbandonPrintJob() {
  PrinterState& p = P();
  p.job_open = false;
  p.job.clear();
}

const char* PrinterError() {
  return P().error.c_str();
}

}  // namespace platform
