// tests/platform/linux/cups/ipp_test.cpp - the IPP messages of the printer: a request's bytes as
// RFC 8010 lays them out, and the attributes read from a server's response.
#include "platform/linux/cups/ipp.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::terminal::IppRequest;
using platform::terminal::IppResponse;
namespace ipp = platform::terminal::ipp;

// Keeps zero bytes, which both messages and expected strings contain, by taking the length instead
// of stopping at the first zero.
std::string Bytes(const uint8_t* b, size_t n) {
  return std::string(reinterpret_cast<const char*>(b), n);
}

// The header is version, operation, request number and group tag. Each attribute then is a tag, a
// two-byte name length, the name, a two-byte value length and the value: job-id 258 gives 00 04
// and 00 00 01 02. The second requested value has a name length of 00 00, which ties it to the
// attribute before it.
TEST(IppRequest, HeaderAttributesAndEndAsTheProtocolLaysThemOut) {
  uint8_t buffer[256];
  IppRequest r(buffer, sizeof buffer, ipp::kSendDocument, 0x01020304);
  r.Group(ipp::kOperationGroup);
  r.Add(ipp::kCharset, "attributes-charset", "utf-8");
  r.AddInteger(ipp::kInteger, "job-id", 258);
  r.Add(ipp::kKeyword, "requested-attributes", "a");
  r.Add(ipp::kKeyword, "", "bc");  // a second value of the same attribute
  r.AddBoolean("last-document", true);
  const size_t n = r.End();
  // The pieces with zero bytes are built with their lengths; a literal without one would be cut at
  // its first zero.
  const std::string expected =
      std::string("\x01\x01\x00\x06\x01\x02\x03\x04\x01", 9) + std::string("\x47\x00\x12", 3) +
      "attributes-charset" + std::string("\x00\x05", 2) + "utf-8" + std::string("\x21\x00\x06", 3) +
      "job-id" + std::string("\x00\x04\x00\x00\x01\x02", 6) + std::string("\x44\x00\x14", 3) +
      "requested-attributes" + std::string("\x00\x01", 2) + "a" +
      std::string("\x44\x00\x00\x00\x02", 5) + "bc" + std::string("\x22\x00\x0d", 3) +
      "last-document" + std::string("\x00\x01\x01", 3) + "\x03";
  EXPECT_EQ(Bytes(buffer, n), expected);
}

// Header and group tag take 9 bytes and the attribute 5 + 8 + 40 = 53, far beyond the 32 there
// are. Add reports nothing here; the overflow shows in End, whose 0 means there is no message to
// send.
TEST(IppRequest, AMessageThatDoesNotFitIsNeverMade) {
  uint8_t buffer[32];
  IppRequest r(buffer, sizeof buffer, ipp::kCreateJob, 1);
  r.Group(ipp::kOperationGroup);
  r.Add(ipp::kName, "job-name", "a title far longer than the buffer holds");
  EXPECT_EQ(r.End(), 0u);
}

// A Get-Printer-Attributes answer: status ok, the operation group, then the printer's.
std::string PrinterAnswer() {
  return std::string("\x01\x01\x00\x00\x00\x00\x00\x07", 8) + "\x01" +
         std::string("\x47\x00\x12", 3) + "attributes-charset" + std::string("\x00\x05", 2) +
         "utf-8" + "\x04" + std::string("\x23\x00\x0d", 3) + "printer-state" +
         std::string("\x00\x04\x00\x00\x00\x05", 6) + std::string("\x44\x00\x15", 3) +
         "printer-state-reasons" + std::string("\x00\x06", 2) + "paused" +
         std::string("\x44\x00\x00\x00\x11", 5) + "media-empty-error" +
         std::string("\x22\x00\x19", 3) + "printer-is-accepting-jobs" +
         std::string("\x00\x01\x00", 3) + "\x03";
}

TEST(IppResponse, ReadsStatusAndAttributesOfEachGroup) {
  const std::string answer = PrinterAnswer();
  IppResponse r;
  ASSERT_TRUE(r.Parse(reinterpret_cast<const uint8_t*>(answer.data()), answer.size()));
  EXPECT_TRUE(r.Succeeded());
  char text[64];
  // Numbers come back as decimal text: the four bytes 00 00 00 05 read as "5".
  ASSERT_TRUE(r.Get(ipp::kPrinterGroup, "printer-state", text, sizeof text));
  EXPECT_STREQ(text, "5");
  // The last argument asks for the attribute's values joined by commas; without it, as in the next
  // call, only the first is given.
  ASSERT_TRUE(r.Get(ipp::kPrinterGroup, "printer-state-reasons", text, sizeof text, true));
  EXPECT_STREQ(text, "paused,media-empty-error");
  ASSERT_TRUE(r.Get(ipp::kPrinterGroup, "printer-state-reasons", text, sizeof text));
  EXPECT_STREQ(text, "paused");
  // Group 0 searches without regard to group: this attribute is in the printer's. A boolean is
  // given as the word true or false.
  ASSERT_TRUE(r.Get(0, "printer-is-accepting-jobs", text, sizeof text));
  EXPECT_STREQ(text, "false");
  // The charset is in the answer, but in the operation group, so a search of the printer's group
  // must not find it.
  EXPECT_FALSE(r.Get(ipp::kPrinterGroup, "attributes-charset", text, sizeof text));
  EXPECT_FALSE(r.Get(ipp::kJobGroup, "job-id", text, sizeof text));
  EXPECT_EQ(r.GetInteger(ipp::kPrinterGroup, "printer-state", 0), 5);
  // A long value is cut to the room given.
  ASSERT_TRUE(r.Get(ipp::kPrinterGroup, "printer-state-reasons", text, 4, true));
  // Room for 4 means three characters and the closing zero.
  EXPECT_STREQ(text, "pau");
}

// Parse judges only whether the message is well formed and Succeeded judges its status, so a
// refusal from the server must still parse.
TEST(IppResponse, ACutOrGarbledAnswerIsRefused) {
  const std::string answer = PrinterAnswer();
  IppResponse r;
  // The loop stops one short of the full size. The last byte is the end tag, so even the longest
  // prefix lacks it and must be refused.
  for (size_t n = 0; n < answer.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(r.Parse(reinterpret_cast<const uint8_t*>(answer.data()), n));
  }
  // An error status: the message is read, the request did not succeed.
  std::string refused = answer;
  // Bytes 2 and 3 of a response hold the status, high byte first, so these two make 0x0406.
  refused[2] = 0x04;
  refused[3] = 0x06;  // client-error-not-found
  ASSERT_TRUE(r.Parse(reinterpret_cast<const uint8_t*>(refused.data()), refused.size()));
  EXPECT_FALSE(r.Succeeded());
  EXPECT_EQ(r.Status(), 0x0406);
  // A value without a name at the start belongs to no attribute.
  const std::string orphan =
      std::string("\x01\x01\x00\x00\x00\x00\x00\x01\x04\x44\x00\x00\x00\x01x\x03", 16);
  EXPECT_FALSE(r.Parse(reinterpret_cast<const uint8_t*>(orphan.data()), orphan.size()));
}

// An HTTP answer as the printer reads it: the status, and the body without its chunking.
struct HttpCase {
  const char* name;
  std::string answer;
  // 0 means that no usable HTTP status was found; the body is then not compared.
  int status;
  std::string body;
};

// The body is put together in place at the front of the same buffer: the chunks of 3 and 4 bytes,
// IPP and DATA, become the 7 bytes IPPDATA. A chunk cut short leaves the status at 200 but gives
// an empty body.
TEST(HttpAnswer, StatusAndBodyPlainOrChunked) {
  const HttpCase cases[] = {
      {"plain", "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n\r\nIPPDATA", 200, "IPPDATA"},
      {"chunked",
       "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n3\r\nIPP\r\n4\r\nDATA\r\n0\r\n\r\n",
       200, "IPPDATA"},
      {"a chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nIPP", 200,
       ""},
      {"refused", "HTTP/1.1 401 Unauthorized\r\n\r\n", 401, ""},
      {"no end of the headers", "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n", 0, ""},
      {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", 0, ""},
      {"a status beyond numbers", "HTTP/1.1 99999999999999999999 OK\r\n\r\n", 0, ""},
      {"a zero in a header", std::string("HTTP/1.1 200 OK\r\nX: a\0b\r\n\r\nIPP", 30), 200, "IPP"},
  };
  for (const HttpCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One zero byte follows the answer and is not counted in the size passed on. The string is a
    // copy because the call writes into it.
    std::string bytes = c.answer + '\0';
    // A value no row expects, so a length left unset would show up in the comparison.
    size_t body = 99;
    const int status = platform::terminal::ReadHttpAnswer(reinterpret_cast<uint8_t*>(bytes.data()),
                                                          c.answer.size(), &body);
    EXPECT_EQ(status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(bytes.substr(0, body), c.body);
    }
  }
}

}  // namespace
