// platform/linux/cups/http.cpp - the print server's HTTP exchange, bounded in time.
//
// The socket is non-blocking throughout and every wait is a poll up to the deadline, so that
// neither a connect to an address that never answers, nor a send into a full window, nor a
// read from a silent server outlasts it.
#include "platform/linux/cups/http.hpp"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::terminal {

namespace {

// Waits for the events on fd until the deadline; true when they came.
bool WaitFor(int fd, short events, int64_t deadline_ms) {
  for (;;) {
    const int64_t left = deadline_ms - MonotonicMs();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, left > 60000 ? 60000 : static_cast<int>(left));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

void MakeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// The header's value as a number, when a line of the headers (bytes up to end) names it.
bool HeaderNumber(const char* text, const char* end, const char* name, size_t* value) {
  const size_t name_length = std::strlen(name);
  for (const char* line = text; line < end;) {
    const char* line_end =
        static_cast<const char*>(memmem(line, static_cast<size_t>(end + 2 - line), "\r\n", 2));
    if (line_end == nullptr) break;
    const size_t n = static_cast<size_t>(line_end - line);
    if (n > name_length && strncasecmp(line, name, name_length) == 0) {
      const char* p = line + name_length;
      while (p < line_end && (*p == ' ' || *p == '\t'))
        ++p;
      if (p == line_end || *p < '0' || *p > '9') return false;
      size_t v = 0;
      for (; p < line_end && *p >= '0' && *p <= '9'; ++p) {
        if (v > (SIZE_MAX - 9) / 10) return false;
        v = v * 10 + static_cast<size_t>(*p - '0');
      }
      *value = v;
      return true;
    }
    line = line_end + 2;
  }
  return false;
}

bool IsChunked(const char* text, const char* end) {
  for (const char* line = text; line < end;) {
    const char* line_end =
        static_cast<const char*>(memmem(line, static_cast<size_t>(end + 2 - line), "\r\n", 2));
    if (line_end == nullptr) break;
    const size_t n = static_cast<size_t>(line_end - line);
    if (n >= 18 && strncasecmp(line, "Transfer-Encoding:", 18) == 0 &&
        memmem(line, n, "chunked", 7) != nullptr)
      return true;
    line = line_end + 2;
  }
  return false;
}

// Whether the chunks from at on reach the last one (size 0) and the empty line after it.
HttpProgress ChunksProgress(const char* text, size_t at, size_t length) {
  while (at < length) {
    const char* line_end = static_cast<const char*>(memmem(text + at, length - at, "\r\n", 2));
    if (line_end == nullptr) return HttpProgress::kMore;
    size_t size = 0;
    const char* p = text + at;
    int digits = 0;
    for (; p < line_end; ++p, ++digits) {
      const char c = *p;
      const int v = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (v < 0) break;
      if (size > (SIZE_MAX >> 4) - 1) return HttpProgress::kWhole;  // no buffer holds it
      size = size << 4 | static_cast<size_t>(v);
    }
    // A size line that is no size: the answer is judged as it stands.
    if (digits == 0 || (p < line_end && *p != ';' && *p != ' ' && *p != '\t'))
      return HttpProgress::kWhole;
    at = static_cast<size_t>(line_end + 2 - text);
    if (size == 0) {
      // Trailer lines may follow; an empty line ends them.
      for (;;) {
        const char* end = static_cast<const char*>(memmem(text + at, length - at, "\r\n", 2));
        if (end == nullptr) return HttpProgress::kMore;
        if (end == text + at) return HttpProgress::kWhole;
        at = static_cast<size_t>(end + 2 - text);
      }
    }
    if (size > length - at || length - at - size < 2) return HttpProgress::kMore;
    at += size + 2;
  }
  return HttpProgress::kMore;
}

}  // namespace

int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

HttpProgress HttpAnswerProgress(const uint8_t* bytes, size_t length) {
  const char* text = reinterpret_cast<const char*>(bytes);
  const char* end = static_cast<const char*>(memmem(text, length, "\r\n\r\n", 4));
  if (end == nullptr) {
    // Not even the start of an HTTP answer: nothing more is waited for.
    if (length >= 5 && std::strncmp(text, "HTTP/", 5) != 0) return HttpProgress::kWhole;
    return HttpProgress::kMore;
  }
  const size_t body = static_cast<size_t>(end + 4 - text);
  if (IsChunked(text, end)) return ChunksProgress(text, body, length);
  size_t content_length = 0;
  if (HeaderNumber(text, end, "Content-Length:", &content_length))
    return length - body >= content_length ? HttpProgress::kWhole : HttpProgress::kMore;
  return HttpProgress::kToClose;
}

int ConnectWithin(int fd, const sockaddr* address, socklen_t length, int64_t deadline_ms) {
  MakeNonBlocking(fd);
  if (connect(fd, address, length) == 0) return 0;
  if (errno != EINPROGRESS && errno != EAGAIN && errno != EINTR) return errno;
  if (!WaitFor(fd, POLLOUT, deadline_ms)) return ETIMEDOUT;
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  return error;
}

bool SendWithin(int fd, const void* bytes, size_t length, int64_t deadline_ms) {
  MakeNonBlocking(fd);
  const char* p = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t n = send(fd, p, length, MSG_NOSIGNAL);
    if (n > 0) {
      p += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline_ms))
      continue;
    return false;
  }
  return true;
}

HttpRead ReadAnswerWithin(int fd, uint8_t* buffer, size_t capacity, size_t* length,
                          int64_t deadline_ms) {
  MakeNonBlocking(fd);
  size_t got = 0;
  *length = 0;
  HttpProgress progress = HttpProgress::kMore;
  for (;;) {
    if (got + 1 >= capacity) return HttpRead::kFull;
    const ssize_t n = recv(fd, buffer + got, capacity - 1 - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
      *length = got;
      progress = HttpAnswerProgress(buffer, got);
      if (progress == HttpProgress::kWhole) return HttpRead::kWhole;
      continue;
    }
    if (n == 0) return progress == HttpProgress::kToClose ? HttpRead::kWhole : HttpRead::kFailed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return HttpRead::kFailed;
    if (!WaitFor(fd, POLLIN, deadline_ms)) return HttpRead::kTimedOut;
  }
}

}  // namespace platform::terminal
