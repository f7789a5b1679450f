// platform/linux/cups/http.hpp - one HTTP exchange with the print server within a deadline:
// connecting, sending, and reading the answer to its end, whatever the server does meanwhile.
//
// The answer ends where its headers say (Content-Length, or the last chunk), not when the
// server closes the connection, so that a server that keeps it open costs nothing; and every
// wait is bounded by one deadline for the exchange, so that a server that says nothing, or
// drips a byte now and then, holds the viewer no longer than that.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

namespace platform::terminal {

// Milliseconds of a clock that only goes forward.
int64_t MonotonicMs();

// How far the bytes read so far of an HTTP answer go.
enum class HttpProgress : uint8_t {
  kMore,     // the headers, or the body they announce, are not all there yet
  kWhole,    // the answer is whole (or cannot be read on: what is there is judged as it is)
  kToClose,  // no length and no chunks: the body runs until the server closes
};
HttpProgress HttpAnswerProgress(const uint8_t* bytes, size_t length);

// Connects fd (a stream socket) to the address, waiting until the deadline at most; 0 or errno.
int ConnectWithin(int fd, const sockaddr* address, socklen_t length, int64_t deadline_ms);

// Sends all bytes by the deadline; false when the server refused them or the time ran out.
bool SendWithin(int fd, const void* bytes, size_t length, int64_t deadline_ms);

enum class HttpRead : uint8_t {
  kWhole,     // the answer as its headers announce it, or up to the server's close
  kTimedOut,  // the deadline passed first
  kFull,      // the answer does not fit the buffer
  kFailed,    // the connection failed, or closed before the answer was whole
};
// Reads an HTTP answer into buffer (capacity bytes, one of them kept for a closing zero) until
// it is whole, the server closes, or the deadline passes; *length tells how many bytes came.
HttpRead ReadAnswerWithin(int fd, uint8_t* buffer, size_t capacity, size_t* length,
                          int64_t deadline_ms);

}  // namespace platform::terminal
