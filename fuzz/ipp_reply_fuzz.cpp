// fuzz/ipp_reply_fuzz.cpp - arbitrary bytes as the IPP answer of a print server.
//
// The server is outside the program (CUPS_SERVER may name any host). Properties: parsing never
// reads outside the bytes (the sanitizers watch), an HTTP body is never longer than the answer,
// every attribute asked for comes back as a text ended within the room given, and every value
// found lies inside the message. Judging how far an answer has come reads no further either.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/linux/cups/http.hpp"
#include "platform/linux/cups/ipp.hpp"

using platform::terminal::IppResponse;

namespace {

void Check(const uint8_t* data, size_t size) {
  static IppResponse reply;
  if (!reply.Parse(data, size)) return;
  for (const char* name : {"printer-state", "printer-state-reasons", "printer-name", "job-id",
                           "printer-is-accepting-jobs", "status-message", ""}) {
    for (const int group : {0, 1, 2, 4}) {
      for (const bool all : {false, true}) {
        char out[64];
        std::memset(out, 'x', sizeof out);
        if (reply.Get(static_cast<uint8_t>(group), name, out, 17, all) &&
            std::memchr(out, 0, 17) == nullptr)
          std::abort();
      }
    }
    (void)reply.GetInteger(0, name, -1);
    IppResponse::Value v{};
    if (reply.Find(0, name, nullptr, &v) && (v.bytes < data || v.bytes + v.length > data + size))
      std::abort();
  }
}

}  // namespace

// The bytes as an IPP message, and as the HTTP answer that carries one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(data, size);
  (void)platform::terminal::HttpAnswerProgress(data, size);
  static uint8_t answer[65536];
  if (size >= sizeof answer) return 0;
  std::memcpy(answer, data, size);
  answer[size] = 0;
  size_t body = 0;
  if (platform::terminal::ReadHttpAnswer(answer, size, &body) > 0) {
    if (body > size) std::abort();
    Check(answer, body);
  }
  return 0;
}
