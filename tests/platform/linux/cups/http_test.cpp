// tests/platform/linux/cups/http_test.cpp - the print server's answer read to its end within a
// deadline: by its length, by its chunks, against servers that keep the connection open, say
// nothing, or drip a byte at a time.
#include "platform/linux/cups/http.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/linux/cups/ipp.hpp"
#include "platform/linux/cups/print_stream.hpp"

namespace {

using platform::terminal::HttpAnswerProgress;
using platform::terminal::HttpProgress;
using platform::terminal::HttpRead;
using platform::terminal::MonotonicMs;
using platform::terminal::ReadAnswerWithin;

// The size goes along with the pointer, so the bytes need no closing zero.
HttpProgress ProgressOf(const std::string& bytes) {
  return HttpAnswerProgress(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The bytes received so far and what they must be judged to be: kMore while something is still
// due, kWhole when reading can stop, kToClose when only the end of the connection marks the end.
struct ProgressCase {
  const char* name;
  std::string bytes;
  HttpProgress progress;
};

TEST(HttpAnswerProgress, TheAnswerEndsWhereItsHeadersSay) {
  // The empty line that ends the headers is left out here, so that each row can add its own length
  // or chunk header before it.
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n";
  // kWhole also covers bytes that no further reading could mend, such as text that is not HTTP or
  // the chunk size zz. Chunk sizes are hexadecimal: in a;x=1 the a announces the ten bytes
  // 0123456789, and the rest of that line is an extension to be passed over.
  const ProgressCase cases[] = {
      {"the headers cut short", "HTTP/1.1 200 OK\r\nContent-Le", HttpProgress::kMore},
      {"no answer at all", "garbage that is no HTTP", HttpProgress::kWhole},
      {"a body short of its length", head + "Content-Length: 10\r\n\r\n12345", HttpProgress::kMore},
      {"a body of its length", head + "Content-Length: 5\r\n\r\n12345", HttpProgress::kWhole},
      {"the length in other case", head + "content-length:5\r\n\r\n12345", HttpProgress::kWhole},
      {"an empty body", head + "Content-Length: 0\r\n\r\n", HttpProgress::kWhole},
      {"no length, no chunks", head + "\r\nbody", HttpProgress::kToClose},
      {"chunks, the last not yet", head + "Transfer-Encoding: chunked\r\n\r\n5\r\n12345\r\n",
       HttpProgress::kMore},
      {"chunks, a chunk cut short", head + "Transfer-Encoding: chunked\r\n\r\n5\r\n123",
       HttpProgress::kMore},
      {"chunks, the last without its empty line",
       head + "Transfer-Encoding: chunked\r\n\r\n5\r\n12345\r\n0\r\n", HttpProgress::kMore},
      {"chunks to the last", head + "Transfer-Encoding: chunked\r\n\r\n5\r\n12345\r\n0\r\n\r\n",
       HttpProgress::kWhole},
      {"chunks with an extension and a trailer",
       head + "Transfer-Encoding: chunked\r\n\r\na;x=1\r\n0123456789\r\n0\r\nX-T: 1\r\n\r\n",
       HttpProgress::kWhole},
      {"a chunk size that is none", head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
       HttpProgress::kWhole},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProgressOf(c.bytes), c.progress);
  }
}

// A server on the other end of a socket pair, run by a thread: it sends what it is given, a
// piece at a time with pauses, then keeps the connection open until the test is done, or
// closes it.
class Server {
 public:
  struct Piece {
    std::string bytes;
    int pause_ms;  // before it
  };
  // The sockets must be in place before the thread starts, as it uses server_ at once. The pieces
  // are moved into the thread's function, so they live as long as it runs.
  Server(std::vector<Piece> pieces, bool close_after) {
    int fds[2];
    // An ASSERT returns from its function with a value, which a constructor can't do, hence the
    // EXPECT.
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    client_ = fds[0];
    server_ = fds[1];
    thread_ = std::thread([this, pieces = std::move(pieces), close_after] {
      for (const Piece& p : pieces) {
        // The pause is slept in steps of 5 ms, so the destructor need not wait for a long one to
        // end.
        for (int waited = 0; waited < p.pause_ms && !done_; waited += 5)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done_) break;
        // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE would end
        // the test program.
        if (send(server_, p.bytes.data(), p.bytes.size(), MSG_NOSIGNAL) < 0) break;
      }
      // Closing only the sending side lets the client read what was sent and then the end of the
      // stream, while the descriptor stays valid until the destructor closes it.
      if (close_after) shutdown(server_, SHUT_WR);
      while (!done_)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
  }
  // The order matters: the flag ends the thread's loops, the join waits for it, and only then are
  // the sockets closed. Closed earlier, server_ could still be in use by the thread.
  ~Server() {
    done_ = true;
    thread_.join();
    close(client_);
    close(server_);
  }
  // The descriptor stays the server's own; a caller reads from it but must not close it.
  int client() const { return client_; }

 private:
  int client_ = -1;
  int server_ = -1;
  // Set by the test's thread and read by the server's, hence atomic.
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// What the server sends and whether it then closes, with the outcome of the read and the limits of
// the time it may take.
struct ReadCase {
  const char* name;
  std::vector<Server::Piece> pieces;
  bool close_after;
  HttpRead result;
  size_t length;      // of the bytes read, when whole
  int64_t at_least;   // ms the read took, at least
  int64_t less_than;  // and less than
};

// In milliseconds. Reads that can finish early must do so within half of it; those that time out
// must take at least this long, with a second to spare for a busy machine.
constexpr int64_t kDeadline = 400;

// Each read ends when the answer is whole or at the one deadline, never at each byte's pace.
TEST(ReadAnswerWithin, EndsWhenTheAnswerIsWholeOrAtTheDeadline) {
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n";
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // 40 bytes of headers and 160 of body at 30 ms each take about 6 seconds, and still fall short
  // of the 500 announced.
  std::vector<Server::Piece> drip;
  // Far longer in coming than the deadline, were each byte to give more time.
  for (char c : "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + std::string(160, 'x'))
    drip.push_back({std::string(1, c), 30});
  // The lengths count raw bytes, chunk framing included: 9 for the first chunk and 15 for the
  // second with the closing one make the 24. The lower time limits, 40 for a pause of 50 and 20
  // for one of 30, leave room because the server starts its pause before the clock is read.
  const ReadCase cases[] = {
      {"a whole answer on a connection kept open",
       {{ok + "123456789", 0}},
       false,
       HttpRead::kWhole,
       ok.size() + 9,
       0,
       kDeadline / 2},
      {"the answer in two pieces, kept open",
       {{ok + "1234", 0}, {"56789", 50}},
       false,
       HttpRead::kWhole,
       ok.size() + 9,
       40,
       kDeadline / 2},
      {"chunks to the last, kept open",
       {{chunked + "4\r\n1234\r\n", 0}, {"5\r\n56789\r\n0\r\n\r\n", 30}},
       false,
       HttpRead::kWhole,
       chunked.size() + 24,
       20,
       kDeadline / 2},
      {"a body that runs to the close",
       {{"HTTP/1.0 200 OK\r\n\r\nbody", 0}},
       true,
       HttpRead::kWhole,
       23,
       0,
       kDeadline / 2},
      {"the headers, then silence on a connection kept open",
       {{ok, 0}},
       false,
       HttpRead::kTimedOut,
       0,
       kDeadline,
       kDeadline + 1000},
      {"nothing at all", {}, false, HttpRead::kTimedOut, 0, kDeadline, kDeadline + 1000},
      {"a byte every 30 ms", drip, false, HttpRead::kTimedOut, 0, kDeadline, kDeadline + 1000},
      {"closed short of the length",
       {{ok + "123", 0}},
       true,
       HttpRead::kFailed,
       0,
       0,
       kDeadline / 2},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row; its destructor at the end of the round stops the thread and closes
    // both sockets.
    Server server(c.pieces, c.close_after);
    uint8_t buffer[4096];
    size_t length = 0;
    // The deadline handed over is a point on this same clock, not a duration, so one value bounds
    // the whole read however many pieces arrive.
    const int64_t start = MonotonicMs();
    const HttpRead result =
        ReadAnswerWithin(server.client(), buffer, sizeof buffer, &length, start + kDeadline);
    const int64_t took = MonotonicMs() - start;
    EXPECT_EQ(result, c.result);
    // The length is compared only for a whole answer; the other rows carry a 0 that says nothing
    // about the bytes read.
    if (c.result == HttpRead::kWhole) {
      EXPECT_EQ(length, c.length);
    }
    EXPECT_GE(took, c.at_least);
    EXPECT_LT(took, c.less_than);
  }
}

// The 9000 bytes of body alone exceed the 4096 of the buffer, so the read must end with kFull
// instead of passing on a cut answer.
TEST(ReadAnswerWithin, AnAnswerLargerThanTheBufferIsNoAnswer) {
  Server server({{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(9000, 'x'), 0}},
                false);
  uint8_t buffer[4096];
  size_t length = 0;
  EXPECT_EQ(ReadAnswerWithin(server.client(), buffer, sizeof buffer, &length, MonotonicMs() + 400),
            HttpRead::kFull);
  // Strictly less: at least one byte of the buffer stays free behind what was read.
  EXPECT_LT(length, sizeof buffer);
}

// A printer's reasons are looked at whole: a stopping one after hundreds of others, past
// kilobytes of text, still stops it.
TEST(PrinterReasons, AStoppingReasonIsFoundHoweverManyComeBeforeIt) {
  // The eight header bytes are version 1.1, status 0 and request 7; the 4 after them opens the
  // printer group. The explicit length keeps the zero bytes, at which a plain literal would end.
  std::string answer = std::string("\x01\x01\x00\x00\x00\x00\x00\x07", 8) + "\x04";
  const std::string name = "printer-state-reasons";
  // Appends one keyword value: the tag, then name and text, each behind a two-byte length with the
  // high byte first. The first text has 1519 characters, so its length is written as 05 EF.
  auto value = [&answer](const std::string& attribute, const std::string& text) {
    answer += "\x44";
    answer += static_cast<char>(attribute.size() >> 8);
    answer += static_cast<char>(attribute.size());
    answer += attribute;
    answer += static_cast<char>(text.size() >> 8);
    answer += static_cast<char>(text.size());
    answer += text;
  };
  value(name, "com.example-" + std::string(1500, 'a') + "-report");
  // An empty name makes each value a further one of the attribute before it. At 22 bytes apiece
  // these add 8800 bytes ahead of the reason that counts.
  for (int i = 0; i < 400; ++i)
    value("", "toner-low-warning");
  value("", "media-empty-error");
  answer += "\x03";
  platform::terminal::IppResponse r;
  ASSERT_TRUE(r.Parse(reinterpret_cast<const uint8_t*>(answer.data()), answer.size()));
  platform::terminal::IppResponse::Value found{};
  // Find hands the group's values of this name to the function until one is accepted. The report
  // and the warnings must be turned down, so that found ends up at the last value.
  ASSERT_TRUE(r.Find(
      platform::terminal::ipp::kPrinterGroup, "printer-state-reasons",
      [](const platform::terminal::IppResponse::Value& v) {
        return platform::terminal::ReasonStopsPrinting(reinterpret_cast<const char*>(v.bytes),
                                                       v.length);
      },
      &found));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(found.bytes), found.length),
            "media-empty-error");
  EXPECT_STREQ(
      platform::terminal::StoppedBy("q", reinterpret_cast<const char*>(found.bytes), found.length)
          .text,
      "the printer q reports media-empty-error");
}

}  // namespace
