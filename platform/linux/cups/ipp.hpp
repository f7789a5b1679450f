// platform/linux/cups/ipp.hpp - the Internet Printing Protocol's binary messages (RFC 8010): a
// request written into a fixed buffer, and a response's status and attributes read from one.
//
// No sockets here, so that the unit tests can check the bytes; the printer sends the messages
// to the CUPS server over HTTP.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::terminal {

namespace ipp {

// Operations (RFC 8011, and CUPS's own for the default destination).
constexpr uint16_t kCreateJob = 0x0005;
constexpr uint16_t kSendDocument = 0x0006;
constexpr uint16_t kCancelJob = 0x0008;
constexpr uint16_t kGetPrinterAttributes = 0x000B;
constexpr uint16_t kCupsGetDefault = 0x4001;

// Delimiter tags of the attribute groups.
constexpr uint8_t kOperationGroup = 0x01;
constexpr uint8_t kJobGroup = 0x02;
constexpr uint8_t kEndOfAttributes = 0x03;
constexpr uint8_t kPrinterGroup = 0x04;

// Value tags.
constexpr uint8_t kInteger = 0x21;
constexpr uint8_t kBoolean = 0x22;
constexpr uint8_t kEnum = 0x23;
constexpr uint8_t kText = 0x41;
constexpr uint8_t kName = 0x42;
constexpr uint8_t kKeyword = 0x44;
constexpr uint8_t kUri = 0x45;
constexpr uint8_t kCharset = 0x47;
constexpr uint8_t kLanguage = 0x48;
constexpr uint8_t kMimeType = 0x49;

// The status codes up to this one are successes (successful-ok-conflicting-attributes).
constexpr uint16_t kLastSuccess = 0x0002;

}  // namespace ipp

// The HTTP answer in bytes[0, length), with a zero at bytes[length]: its status code (0 when it
// is no HTTP answer), and its body, freed of chunked encoding, moved to the start of bytes, with
// its length in body_length.
int ReadHttpAnswer(uint8_t* bytes, size_t length, size_t* body_length);

// A request: the header, then attributes group by group, then End; the document data, if any,
// follows the message. A request that outgrows its buffer is marked and never sent.
class IppRequest {
 public:
  IppRequest(uint8_t* buffer, size_t capacity, uint16_t operation, uint32_t request_id);
  void Group(uint8_t tag);
  // An attribute with one value; an empty name adds a further value to the one before.
  void Add(uint8_t value_tag, const char* name, const char* value);
  void Add(uint8_t value_tag, const char* name, const uint8_t* value, size_t length);
  void AddInteger(uint8_t value_tag, const char* name, int32_t value);
  void AddBoolean(const char* name, bool value);
  // Ends the attributes; the length of the message, or 0 when it did not fit.
  size_t End();

 private:
  void Put(const void* bytes, size_t length);
  void Put16(uint16_t v);
  uint8_t* buffer_;
  size_t capacity_;
  size_t length_ = 0;
  bool overflow_ = false;
};

// A response read in place from its bytes, which must stay valid while it is used. Every
// value is found by walking the message, so that no count of values or length of text limits
// what can be looked at.
class IppResponse {
 public:
  // One value of an attribute, in the message's bytes.
  struct Value {
    uint8_t tag;
    const uint8_t* bytes;
    uint16_t length;
  };

  // False for a message that is cut short or malformed.
  bool Parse(const uint8_t* bytes, size_t length);
  uint16_t Status() const { return status_; }
  bool Succeeded() const { return status_ <= ipp::kLastSuccess; }
  // The first value of the attribute of that name in a group (0: any group) that match takes
  // (null: any); false when there is none.
  bool Find(uint8_t group, const char* name, bool (*match)(const Value&), Value* value) const;
  // The first value of the attribute of that name in a group (0: any group), as text, into out
  // (cut to room); false when there is no such attribute. Integers, enums and booleans come as
  // their decimal number and "true" / "false"; several values are joined by commas when all is set.
  bool Get(uint8_t group, const char* name, char* out, size_t room, bool all = false) const;
  int32_t GetInteger(uint8_t group, const char* name, int32_t fallback) const;

 private:
  const uint8_t* bytes_ = nullptr;
  size_t length_ = 0;  // up to the end-of-attributes tag
  uint16_t status_ = 0xFFFF;
};

}  // namespace platform::terminal
