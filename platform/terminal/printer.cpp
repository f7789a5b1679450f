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
//
// The job and the texts are fixed buffers, so that the viewer stub needs no C++ runtime library.
#include <cups/cups.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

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
// The longest job: every line of the largest section with its line end, and a form feed at
// each page, with room to spare.
constexpr size_t kJobCapacity = 128 * 1024;

struct PrinterState {
  CupsLibrary cups;
  bool load_tried = false;
  bool job_open = false;
  size_t job_length = 0;
  terminal::PrinterText error;
};

// In zeroed memory, so that the pages of a job cost nothing until someone prints.
PrinterState state_;
uint8_t job_[kJobCapacity];
uint8_t driver_chunk_[kWriteChunk];

PrinterState& P() {
  return state_;
}

void SetError(const char* text) {
  std::snprintf(P().error.text, sizeof P().error.text, "%s", text);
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
    SetError("the CUPS library (libcups.so.2) is not installed");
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
    SetError("the CUPS library (libcups.so.2) lacks the destination calls");
    return false;
  }
  p.cups = c;
  return true;
}

// Keeps what failed, with libcups' reason when it gives one.
void SetCupsError(const char* what) {
  const char* why = P().cups.LastErrorString();
  if (why != nullptr && why[0] != 0)
    std::snprintf(P().error.text, sizeof P().error.text, "%s: %s", what, why);
  else
    SetError(what);
}

// The default destination with its present state, or null (the reason kept).
cups_dest_t* DefaultDestination() {
  PrinterState& p = P();
  cups_dest_t* dest = p.cups.GetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest == nullptr) SetCupsError("no default printer");
  return dest;
}

const char* Option(const cups_dest_t* dest, const char* name) {
  return P().cups.GetOption(name, dest->num_options, dest->options);
}

// Why the destination cannot take a job now; an empty text when it can.
terminal::PrinterText WhyNotReady(const cups_dest_t* dest) {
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
const char* JobTitle() {
  const char* path = ProgramPath();
  const char* slash = path != nullptr ? std::strrchr(path, '/') : nullptr;
  const char* title = slash != nullptr ? slash + 1 : (path != nullptr ? path : "");
  return title[0] == 0 ? "selfdoc" : title;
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
bool SubmitJob(const uint8_t* bytes, size_t count) {
  PrinterState& p = P();
  const CupsLibrary& c = p.cups;
  cups_dest_t* dest = DefaultDestination();
  if (dest == nullptr) return false;
  terminal::PrinterText not_ready = WhyNotReady(dest);
  if (not_ready.text[0] != 0) {
    p.error = not_ready;
    c.FreeDests(1, dest);
    return false;
  }
  const bool raw = IsRawQueue(dest);

  http_t* http = ConnectToServer();
  if (http == nullptr) {
    SetCupsError("the print server cannot be reached");
    c.FreeDests(1, dest);
    return false;
  }
  cups_dinfo_t* info = c.CopyDestInfo(http, dest);
  int job_id = 0;
  bool done = false;
  if (info == nullptr) {
    SetCupsError("the printer cannot be asked for its settings");
  } else {
    const char* title = JobTitle();
    ipp_status_t status =
        c.CreateDestJob(http, dest, info, &job_id, title, dest->num_options, dest->options);
    if (status > IPP_STATUS_OK_CONFLICTING || job_id <= 0) {
      SetCupsError("the job cannot be created");
      job_id = 0;
    } else if (c.StartDestDocument(http, dest, info, job_id, title, raw ? kRawFormat : kTextFormat,
                                   0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
      SetCupsError("the printer refused the document");
    } else {
      // A driver's text is made a piece at a time, so it needs no second job buffer.
      const size_t piece = raw ? kWriteChunk : kWriteChunk / terminal::kDriverBytesPerByte;
      bool written = true;
      for (size_t at = 0; written && at < count; at += piece) {
        const size_t n = count - at < piece ? count - at : piece;
        const uint8_t* data = bytes + at;
        size_t length = n;
        if (!raw) {
          length = terminal::DriverText(bytes + at, n, driver_chunk_);
          data = driver_chunk_;
        }
        written = c.WriteRequestData(http, reinterpret_cast<const char*>(data), length) ==
                  HTTP_STATUS_CONTINUE;
      }
      ipp_status_t finished = c.FinishDestDocument(http, dest, info);
      if (!written || finished > IPP_STATUS_OK_CONFLICTING)
        SetCupsError("the printer refused the document");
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
  return p.error.text[0] == 0;
}

int StartPrintJob() {
  PrinterState& p = P();
  if (!LoadCups()) return 1;
  p.job_length = 0;
  p.job_open = true;
  return 0;
}

int SendToPrinter(const uint8_t* bytes, uint32_t count) {
  PrinterState& p = P();
  if (!p.job_open) {
    SetError("no print job is open");
    return 1;
  }
  if (count > kJobCapacity - p.job_length) {
    // Nothing of a job that does not fit is printed: the job is gone, as after any error.
    p.job_open = false;
    p.job_length = 0;
    SetError("the print job is too large");
    return 1;
  }
  std::memcpy(job_ + p.job_length, bytes, count);
  p.job_length += count;
  return 0;
}

int FinishPrintJob() {
  PrinterState& p = P();
  if (!p.job_open) {
    SetError("no print job is open");
    return 1;
  }
  p.job_open = false;
  const size_t count = p.job_length;
  p.job_length = 0;
  NoBrokenPipeSignal guard;
  return SubmitJob(job_, count) ? 0 : 1;
}

void AbandonPrintJob() {
  PrinterState& p = P();
  p.job_open = false;
  p.job_length = 0;
}

const char* PrinterError() {
  return P().error.text;
}

}  // namespace platform
