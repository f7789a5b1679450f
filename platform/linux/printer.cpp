// platform/linux/printer.cpp - the printer of the terminal backend: the default CUPS
// destination, reached by IPP over HTTP on the server's socket.
//
// The viewer stub is static and loads no library, so it speaks to the CUPS server itself rather
// than through libcups or the lp command (which a reader's machine need not have even where a
// server runs). The server and the destination are found as libcups finds them: CUPS_SERVER,
// else ServerName of client.conf, else the local socket, else localhost:631; LPDEST, else
// PRINTER, else the Default of lpoptions, else the server's default destination; the job
// carries the options lpoptions keeps for it.
//
// A job's bytes are collected and handed to CUPS whole when the job is finished, so that a
// job never reaches the queue half made: Create-Job, then one Send-Document; a job that was
// created but not completed is cancelled. A raw queue gets the bytes unchanged; a queue with a
// driver gets them as UTF-8 text with the code page 437 glyphs of the screen, line ends and
// form feeds kept as controls.
//
// The job and the texts are fixed buffers, so that the viewer stub needs no C++ runtime library.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/linux/cups/http.hpp"
#include "platform/linux/cups/ipp.hpp"
#include "platform/linux/cups/job_options.hpp"
#include "platform/linux/cups/print_stream.hpp"
#include "platform/platform.hpp"

namespace platform {

namespace {

using terminal::IppRequest;
using terminal::IppResponse;
namespace ipp = terminal::ipp;

// The raw format's name; CUPS schedulers take it for a queue without a driver.
constexpr const char* kRawFormat = "application/vnd.cups-raw";
constexpr const char* kTextFormat = "text/plain";
// A print command waits for the server 30 s at most, all its exchanges together; a single
// exchange gets 15 s of that, so that a server that stalls on one leaves time to say so. The
// cancel of a job that could not be completed gets a few seconds of its own.
constexpr int64_t kPrintMs = 30000;
constexpr int64_t kExchangeMs = 15000;
constexpr int64_t kCancelMs = 3000;
constexpr size_t kWriteChunk = 32768;
// The longest job: every line of the largest section with its line end, and a form feed at
// each page, with room to spare.
constexpr size_t kJobCapacity = 128 * 1024;
constexpr int kDefaultPort = 631;

struct Server {
  char path[256] = "";  // a local socket, or
  char host[256] = "";  // a host name and port
  int port = kDefaultPort;
};

struct Destination {
  char name[128] = "";
  char chosen[128] = "";  // as chosen, with its /instance
  char uri[440] = "";
  char resource[420] = "";
  bool raw = false;
};

struct PrinterState {
  bool job_open = false;
  int64_t print_deadline_ms = 0;  // of the print command under way; 0: none
  size_t job_length = 0;
  uint32_t request_id = 0;
  terminal::PrinterText error;
};

// In zeroed memory, so that the pages of a job cost nothing until someone prints.
PrinterState state_;
uint8_t job_[kJobCapacity];
uint8_t driver_chunk_[kWriteChunk];
uint8_t message_[8192];
uint8_t response_[65536];
IppResponse reply_;
terminal::JobOptions job_options_;

PrinterState& P() {
  return state_;
}

void SetError(const char* text) {
  std::snprintf(P().error.text, sizeof P().error.text, "%s", text);
}

// --- Finding the server and the destination.

// The first value of a "Keyword value" line of a CUPS client file, or false.
bool ReadSetting(const char* path, const char* keyword, char* out, size_t room) {
  FILE* file = std::fopen(path, "re");
  if (file == nullptr) return false;
  char line[512];
  bool found = false;
  const size_t length = std::strlen(keyword);
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (strncasecmp(line, keyword, length) != 0 || (line[length] != ' ' && line[length] != '\t'))
      continue;
    const char* value = line + length;
    while (*value == ' ' || *value == '\t')
      ++value;
    size_t n = std::strcspn(value, " \t\r\n");
    if (n == 0 || n >= room) continue;
    std::memcpy(out, value, n);
    out[n] = 0;
    found = true;  // the last one counts, as in libcups
  }
  std::fclose(file);
  return found;
}

// A setting from the user's file (~/.cups/NAME), else the system's (/etc/cups/NAME).
bool ReadClientSetting(const char* file, const char* keyword, char* out, size_t room) {
  char path[4096];
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != 0 &&
      std::snprintf(path, sizeof path, "%s/.cups/%s", home, file) < static_cast<int>(sizeof path) &&
      ReadSetting(path, keyword, out, room))
    return true;
  std::snprintf(path, sizeof path, "/etc/cups/%s", file);
  return ReadSetting(path, keyword, out, room);
}

Server FindServer() {
  Server s;
  char name[256] = "";
  const char* env = std::getenv("CUPS_SERVER");
  if (env != nullptr && env[0] != 0) {
    std::snprintf(name, sizeof name, "%s", env);
  } else if (!ReadClientSetting("client.conf", "ServerName", name, sizeof name)) {
    struct stat info {};
    for (const char* socket : {"/run/cups/cups.sock", "/var/run/cups/cups.sock"}) {
      if (stat(socket, &info) == 0) {
        std::snprintf(name, sizeof name, "%s", socket);
        break;
      }
    }
    if (name[0] == 0) std::snprintf(name, sizeof name, "localhost");
  }
  if (name[0] == '/') {
    std::snprintf(s.path, sizeof s.path, "%s", name);
    return s;
  }
  // host, host:port, host/version=1.1; a bracketed IPv6 address keeps its colons.
  if (char* slash = std::strchr(name, '/')) *slash = 0;
  char* colon = name[0] == '[' ? std::strstr(name, "]:") : std::strrchr(name, ':');
  if (colon != nullptr) {
    if (name[0] == '[') ++colon;
    *colon = 0;
    s.port = std::atoi(colon + 1);
  } else if (const char* port = std::getenv("IPP_PORT")) {
    s.port = std::atoi(port);
  }
  if (s.port <= 0 || s.port > 65535) s.port = kDefaultPort;
  const size_t length = std::strlen(name);
  if (name[0] == '[' && length > 1 && name[length - 1] == ']') {
    name[length - 1] = 0;
    std::snprintf(s.host, sizeof s.host, "%s", name + 1);
  } else {
    std::snprintf(s.host, sizeof s.host, "%s", name);
  }
  return s;
}

int ConnectTo(int family, const sockaddr* address, socklen_t length, int64_t deadline_ms) {
  const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && terminal::ConnectWithin(fd, address, length, deadline_ms) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int Connect(const Server& s, int64_t deadline_ms) {
  int fd = -1;
  if (s.path[0] != 0) {
    sockaddr_un address{};
    // A path the address cannot hold whole would name another socket.
    if (std::strlen(s.path) >= sizeof address.sun_path) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, s.path, std::strlen(s.path) + 1);
    fd = ConnectTo(AF_UNIX, reinterpret_cast<sockaddr*>(&address), sizeof address, deadline_ms);
  } else {
    // localhost and numeric addresses are connected to directly: a static C library that
    // resolves names through loaded modules is then never asked.
    const char* host = std::strcmp(s.host, "localhost") == 0 ? "127.0.0.1" : s.host;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    if (inet_pton(AF_INET, host, &v4.sin_addr) == 1) {
      v4.sin_family = AF_INET;
      v4.sin_port = htons(static_cast<uint16_t>(s.port));
      fd = ConnectTo(AF_INET, reinterpret_cast<sockaddr*>(&v4), sizeof v4, deadline_ms);
    } else if (inet_pton(AF_INET6, host, &v6.sin6_addr) == 1) {
      v6.sin6_family = AF_INET6;
      v6.sin6_port = htons(static_cast<uint16_t>(s.port));
      fd = ConnectTo(AF_INET6, reinterpret_cast<sockaddr*>(&v6), sizeof v6, deadline_ms);
    } else {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      char port[8];
      std::snprintf(port, sizeof port, "%d", s.port);
      addrinfo* found = nullptr;
      if (getaddrinfo(s.host, port, &hints, &found) != 0) return -1;
      for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next)
        fd = ConnectTo(a->ai_family, a->ai_addr, a->ai_addrlen, deadline_ms);
      freeaddrinfo(found);
    }
  }
  return fd;
}

// --- One HTTP exchange: a POST of an IPP message (and data), the IPP response read back.

// The IPP data of an HTTP response: after the headers, by its length, in chunks, or to the
// end. Returns its length, or -1 (the reason kept) when the answer is not a 200 with IPP or
// does not come whole by the deadline.
long ReadResponse(int fd, int64_t deadline_ms) {
  // The answer is kept with a zero behind it, so that the text searches below end in it.
  size_t length = 0;
  const terminal::HttpRead read =
      terminal::ReadAnswerWithin(fd, response_, sizeof response_, &length, deadline_ms);
  response_[length] = 0;
  if (read != terminal::HttpRead::kWhole) {
    SetError(read == terminal::HttpRead::kTimedOut ? "the print server did not answer in time"
             : read == terminal::HttpRead::kFull   ? "the print server's answer is too long"
             : length == 0                         ? "the print server did not answer"
                                                   : "the print server's answer is cut short");
    return -1;
  }
  size_t body = 0;
  const int code = terminal::ReadHttpAnswer(response_, length, &body);
  if (code <= 0) {
    SetError(length == 0 ? "the print server did not answer"
                         : "the print server's answer is garbled");
    return -1;
  }
  if (code != 200) {
    std::snprintf(P().error.text, sizeof P().error.text, "the print server answered HTTP %d%s",
                  code, code == 401 || code == 403 ? " (not allowed)" : "");
    return -1;
  }
  return static_cast<long>(body);
}

// The deadline of the next exchange: its own time, within what is left of the print command's.
int64_t ExchangeDeadline() {
  const int64_t own = terminal::MonotonicMs() + kExchangeMs;
  const int64_t print = P().print_deadline_ms;
  return print != 0 && print < own ? print : own;
}

// Sends the message (and then data of data_length bytes, from the job in pieces: raw, or as
// the driver's text) to resource, and reads the reply into reply_, all by the deadline.
bool Exchange(const Server& server, const char* resource, size_t message_length,
              const uint8_t* data, size_t data_count, bool as_text,
              int64_t deadline_ms = ExchangeDeadline()) {
  if (message_length == 0) {
    SetError("the print request is too large");
    return false;
  }
  size_t data_length = data_count;
  const size_t piece = as_text ? kWriteChunk / terminal::kDriverBytesPerByte : kWriteChunk;
  if (as_text) {
    data_length = 0;
    for (size_t at = 0; at < data_count; at += piece)
      data_length += terminal::DriverText(
          data + at, data_count - at < piece ? data_count - at : piece, driver_chunk_);
  }
  if (terminal::MonotonicMs() >= deadline_ms) {
    SetError("the print server did not answer in time");
    return false;
  }
  const int fd = Connect(server, deadline_ms);
  if (fd < 0) {
    SetError("the print server cannot be reached");
    return false;
  }
  char host[300];
  if (server.path[0] != 0)
    std::snprintf(host, sizeof host, "localhost");
  else
    std::snprintf(host, sizeof host, std::strchr(server.host, ':') ? "[%s]:%d" : "%s:%d",
                  server.host, server.port);
  char header[1024];
  const int header_length = std::snprintf(
      header, sizeof header,
      "POST %s HTTP/1.1\r\nHost: %s\r\nUser-Agent: selfdoc\r\nContent-Type: application/ipp\r\n"
      "Content-Length: %zu\r\nConnection: close\r\n\r\n",
      resource, host, message_length + data_length);
  bool sent = header_length > 0 && static_cast<size_t>(header_length) < sizeof header &&
              terminal::SendWithin(fd, header, static_cast<size_t>(header_length), deadline_ms) &&
              terminal::SendWithin(fd, message_, message_length, deadline_ms);
  for (size_t at = 0; sent && at < data_count; at += piece) {
    const size_t n = data_count - at < piece ? data_count - at : piece;
    if (as_text)
      sent = terminal::SendWithin(fd, driver_chunk_,
                                  terminal::DriverText(data + at, n, driver_chunk_), deadline_ms);
    else
      sent = terminal::SendWithin(fd, data + at, n, deadline_ms);
  }
  long length = -1;
  if (sent) {
    length = ReadResponse(fd, deadline_ms);
  } else {
    SetError(terminal::MonotonicMs() >= deadline_ms
                 ? "the print server did not take the job in time"
                 : "the print server closed the connection");
  }
  close(fd);
  if (length < 0) return false;
  if (!reply_.Parse(response_, static_cast<size_t>(length))) {
    SetError("the print server's answer is not IPP");
    return false;
  }
  return true;
}

// The status message of a refused request, with what was refused.
void SetRefused(const char* what) {
  char message[200] = "";
  if (reply_.Get(ipp::kOperationGroup, "status-message", message, sizeof message))
    std::snprintf(P().error.text, sizeof P().error.text, "%s: %s", what, message);
  else
    std::snprintf(P().error.text, sizeof P().error.text, "%s (IPP status 0x%04x)", what,
                  reply_.Status());
}

// The name a job is owned by, for the server's records and its permission to cancel it.
const char* UserName() {
  for (const char* variable : {"USER", "LOGNAME"}) {
    const char* name = std::getenv(variable);
    if (name != nullptr && name[0] != 0) return name;
  }
  return getuid() == 0 ? "root" : "anonymous";
}

IppRequest Request(uint16_t operation, const char* printer_uri) {
  IppRequest r(message_, sizeof message_, operation, ++P().request_id);
  r.Group(ipp::kOperationGroup);
  r.Add(ipp::kCharset, "attributes-charset", "utf-8");
  r.Add(ipp::kLanguage, "attributes-natural-language", "en");
  if (printer_uri != nullptr) r.Add(ipp::kUri, "printer-uri", printer_uri);
  return r;
}

// The destination's name as given by the environment or lpoptions ("name" or "name/instance").
bool ConfiguredDestination(char* out, size_t room) {
  for (const char* variable : {"LPDEST", "PRINTER"}) {
    const char* name = std::getenv(variable);
    // "lp" in PRINTER is the old default of many shells' profiles, not a choice.
    if (name != nullptr && name[0] != 0 &&
        !(std::strcmp(variable, "PRINTER") == 0 && std::strcmp(name, "lp") == 0)) {
      std::snprintf(out, room, "%s", name);
      return true;
    }
  }
  return ReadClientSetting("lpoptions", "Default", out, room);
}

void SetDestinationName(Destination* d, const char* name) {
  std::snprintf(d->chosen, sizeof d->chosen, "%s", name);
  std::snprintf(d->name, sizeof d->name, "%s", name);
  if (char* slash = std::strchr(d->name, '/')) *slash = 0;  // an instance shares its queue
  char escaped[sizeof d->name * 3] = "";
  size_t n = 0;
  for (const char* p = d->name; *p != 0; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::strchr("-._~", c) != nullptr) {
      escaped[n++] = static_cast<char>(c);
    } else {
      n += static_cast<size_t>(std::snprintf(escaped + n, 4, "%%%02X", c));
    }
  }
  escaped[n] = 0;
  std::snprintf(d->resource, sizeof d->resource, "/printers/%s", escaped);
  std::snprintf(d->uri, sizeof d->uri, "ipp://localhost/printers/%s", escaped);
}

bool StopsPrinting(const IppResponse::Value& reason) {
  return terminal::ReasonStopsPrinting(reinterpret_cast<const char*>(reason.bytes), reason.length);
}

// The default destination with its present state in reply_; false (the reason kept) when there
// is none or the server cannot be asked.
bool DefaultDestination(const Server& server, Destination* d, terminal::PrinterText* not_ready) {
  char name[128];
  if (ConfiguredDestination(name, sizeof name)) {
    SetDestinationName(d, name);
  } else {
    IppRequest r = Request(ipp::kCupsGetDefault, nullptr);
    r.Add(ipp::kKeyword, "requested-attributes", "printer-name");
    if (!Exchange(server, "/", r.End(), nullptr, 0, false)) return false;
    if (!reply_.Succeeded() || !reply_.Get(ipp::kPrinterGroup, "printer-name", name, sizeof name)) {
      SetError("no default printer");
      return false;
    }
    SetDestinationName(d, name);
  }
  IppRequest r = Request(ipp::kGetPrinterAttributes, d->uri);
  r.Add(ipp::kName, "requesting-user-name", UserName());
  r.Add(ipp::kKeyword, "requested-attributes", "printer-state");
  r.Add(ipp::kKeyword, "", "printer-state-reasons");
  r.Add(ipp::kKeyword, "", "printer-is-accepting-jobs");
  r.Add(ipp::kKeyword, "", "printer-make-and-model");
  if (!Exchange(server, d->resource, r.End(), nullptr, 0, false)) return false;
  if (!reply_.Succeeded()) {
    std::snprintf(P().error.text, sizeof P().error.text, "no printer %s", d->name);
    return false;
  }
  char accepting[8] = "";
  char state[8] = "";
  char model[128] = "";
  const bool has_accepting =
      reply_.Get(ipp::kPrinterGroup, "printer-is-accepting-jobs", accepting, sizeof accepting);
  const bool has_state = reply_.Get(ipp::kPrinterGroup, "printer-state", state, sizeof state);
  reply_.Get(ipp::kPrinterGroup, "printer-make-and-model", model, sizeof model);
  // A queue without a driver: CUPS passes what it gets straight to the device.
  d->raw = std::strcmp(model, "Local Raw Printer") == 0;
  *not_ready = terminal::WhyNotReady(d->name, has_accepting ? accepting : nullptr,
                                     has_state ? state : nullptr, nullptr);
  // Every reason is looked at, however many there are and however long: one that stops the
  // printer anywhere in the list makes it not ready.
  IppResponse::Value reason{};
  if (not_ready->text[0] == 0 &&
      reply_.Find(ipp::kPrinterGroup, "printer-state-reasons", StopsPrinting, &reason))
    *not_ready =
        terminal::StoppedBy(d->name, reinterpret_cast<const char*>(reason.bytes), reason.length);
  return true;
}

// The options kept for the destination in the system's lpoptions, then in the user's, which
// win; an instance has its queue's options and then its own.
void ReadOptions(const Destination& d, terminal::JobOptions* options) {
  static char text[16384];
  char path[4096];
  const char* home = std::getenv("HOME");
  const bool has_home =
      home != nullptr && home[0] != 0 &&
      std::snprintf(path, sizeof path, "%s/.cups/lpoptions", home) < static_cast<int>(sizeof path);
  for (int file = 0; file < 2; ++file) {
    if (file == 1 && !has_home) break;
    FILE* f = std::fopen(file == 0 ? "/etc/cups/lpoptions" : path, "re");
    if (f == nullptr) continue;
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    terminal::ReadDestinationOptions(text, d.name, options);
    if (std::strcmp(d.chosen, d.name) != 0)
      terminal::ReadDestinationOptions(text, d.chosen, options);
  }
}

// The job's title: the name of the program file, which is the document's file.
const char* JobTitle() {
  const char* path = ProgramPath();
  const char* slash = path != nullptr ? std::strrchr(path, '/') : nullptr;
  const char* title = slash != nullptr ? slash + 1 : (path != nullptr ? path : "");
  return title[0] == 0 ? "selfdoc" : title;
}

// A job that was created but could not be completed is cancelled over a fresh connection
// (the one it was sent on may be broken), so that nothing of it is printed.
void CancelJob(const Server& server, const Destination& d, int32_t job_id) {
  IppRequest r = Request(ipp::kCancelJob, d.uri);
  r.AddInteger(ipp::kInteger, "job-id", job_id);
  r.Add(ipp::kName, "requesting-user-name", UserName());
  terminal::PrinterText kept = P().error;
  Exchange(server, d.resource, r.End(), nullptr, 0, false, terminal::MonotonicMs() + kCancelMs);
  P().error = kept;
}

// Hands the collected job to CUPS; the reason is kept when that fails.
bool SubmitJob(const uint8_t* bytes, size_t count) {
  const Server server = FindServer();
  Destination d;
  terminal::PrinterText not_ready;
  if (!DefaultDestination(server, &d, &not_ready)) return false;
  if (not_ready.text[0] != 0) {
    P().error = not_ready;
    return false;
  }
  IppRequest create = Request(ipp::kCreateJob, d.uri);
  create.Add(ipp::kName, "requesting-user-name", UserName());
  create.Add(ipp::kName, "job-name", JobTitle());
  // The options a user keeps for the printer go with the job, as with every CUPS program.
  job_options_.count = 0;
  ReadOptions(d, &job_options_);
  if (job_options_.count > 0) {
    create.Group(ipp::kJobGroup);
    terminal::AddJobOptions(job_options_, &create);
  }
  if (!Exchange(server, d.resource, create.End(), nullptr, 0, false)) return false;
  const int32_t job_id = reply_.GetInteger(ipp::kJobGroup, "job-id", 0);
  if (!reply_.Succeeded() || job_id <= 0) {
    SetRefused("the job cannot be created");
    return false;
  }
  IppRequest send = Request(ipp::kSendDocument, d.uri);
  send.AddInteger(ipp::kInteger, "job-id", job_id);
  send.Add(ipp::kName, "requesting-user-name", UserName());
  send.Add(ipp::kName, "document-name", JobTitle());
  send.Add(ipp::kMimeType, "document-format", d.raw ? kRawFormat : kTextFormat);
  send.AddBoolean("last-document", true);
  const bool sent = Exchange(server, d.resource, send.End(), bytes, count, !d.raw);
  if (sent && reply_.Succeeded()) return true;
  if (sent) SetRefused("the printer refused the document");
  CancelJob(server, d, job_id);
  return false;
}

// A server that closes the connection while the job is written must not end the program;
// sends say so themselves, this covers what the C library writes on its own.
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
  // A print command begins with this question: its time runs from here to the job's end.
  p.print_deadline_ms = terminal::MonotonicMs() + kPrintMs;
  NoBrokenPipeSignal guard;
  Destination d;
  const bool ready = DefaultDestination(FindServer(), &d, &p.error) && p.error.text[0] == 0;
  // A printer not ready ends the command; no job follows.
  if (!ready) p.print_deadline_ms = 0;
  return ready;
}

int StartPrintJob() {
  PrinterState& p = P();
  // A job begun without the question first has the whole time.
  if (p.print_deadline_ms == 0) p.print_deadline_ms = terminal::MonotonicMs() + kPrintMs;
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
    p.print_deadline_ms = 0;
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
  const bool submitted = SubmitJob(job_, count);
  p.print_deadline_ms = 0;
  return submitted ? 0 : 1;
}

const char* PrinterError() {
  return P().error.text;
}

}  // namespace platform
