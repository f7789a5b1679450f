// fuzz/ipp_reply_fuzz.cpp - arbitrary bytes as the IPP answer of a print server.
//
// The server is outside the program (CUPS_SERVER may name any host). Properties: parsing never
// reads outside the bytes (the sanitizers watch), and every attribute asked for comes back as a
// text ended within the room given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/terminal/ipp.hpp"

using platform::terminal::IppResponse;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IppResponse reply;
  if (!reply.Parse(data, size)) return 0;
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
  }
  return 0;
}
