// platform/linux/cups/ipp.cpp - writing IPP requests and reading responses (RFC 8010: version,
// operation or status, request id, then tagged attributes as name and value with 16-bit
// big-endian lengths, until the end-of-attributes tag).
#include "platform/linux/cups/ipp.hpp"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::terminal {

// Carries IPP messages in both directions without allocating: requests are built in a caller's
// buffer, and answers are decoded and read where they lie. IppRequest's constructor writes the
// eight header bytes, Group and the Add methods append behind them through Put, and End closes the
// message and reports whether it all fitted. For an answer, ReadHttpAnswer first strips the HTTP
// head and the chunk framing in place, then IppResponse::Parse walks the body once to check it.
// Find and Get later repeat that walk from offset 8 with NextValue, so the body's bytes must stay
// unchanged until the last lookup.
int ReadHttpAnswer(uint8_t* bytes, size_t length, size_t* body_length) {
  *body_length = 0;
  const char* text = reinterpret_cast<const char*>(bytes);
  const char* end = static_cast<const char*>(memmem(text, length, "\r\n\r\n", 4));
  if (end == nullptr || std::strncmp(text, "HTTP/", 5) != 0) return 0;
  // The status line: "HTTP/1.1 200 OK".
  const char* blank =
      static_cast<const char*>(std::memchr(text, ' ', static_cast<size_t>(end - text)));
  // Without a blank in the head the code becomes 0, which the range check below turns into "no
  // HTTP answer".
  const long code = blank != nullptr ? std::strtol(blank + 1, nullptr, 10) : 0;
  if (code < 100 || code > 999) return 0;
  const size_t body = static_cast<size_t>(end + 4 - text);
  bool chunked = false;
  // The search window runs two bytes past end and so takes in the CR LF that closes the last
  // header; that is why memmem finds a line end on each pass.
  for (const char* line = text; line < end;) {
    // Searched with lengths: a header may hold a zero byte.
    const char* line_end =
        static_cast<const char*>(memmem(line, static_cast<size_t>(end + 2 - line), "\r\n", 2));
    const size_t n = static_cast<size_t>(line_end - line);
    if (n >= 18 && strncasecmp(line, "Transfer-Encoding:", 18) == 0 &&
        memmem(line, n, "chunked", 7) != nullptr)
      chunked = true;
    line = line_end + 2;
  }
  if (!chunked) {
    std::memmove(bytes, bytes + body, length - body);
    *body_length = length - body;
    return static_cast<int>(code);
  }
  // Chunks: a hexadecimal size, CR LF, the bytes, CR LF; a size of 0 ends them.
  size_t in = body;
  size_t out = 0;
  // Decoded bytes are written at out, which stays behind in, so one buffer serves both. For
  // "4\r\nabcd\r\n0\r\n\r\n" the size is 4, in moves 3 bytes to the data, "abcd" lands at 0, in
  // moves 6 more, and the size 0 ends the loop with out at 4.
  while (in < length) {
    char* after = nullptr;
    // strtoul knows no length; the zero the caller keeps at bytes[length] stops it when the buffer
    // ends in the middle of a size.
    const unsigned long size = std::strtoul(text + in, &after, 16);
    const char* line_end = static_cast<const char*>(memmem(text + in, length - in, "\r\n", 2));
    if (line_end == nullptr || after == text + in) break;
    in = static_cast<size_t>(line_end + 2 - text);
    // A chunk that claims more than is left is dropped whole, while those before it still count in
    // body_length.
    if (size == 0 || size > length - in) break;
    std::memmove(bytes + out, bytes + in, size);
    out += size;
    in += size + 2;
  }
  *body_length = out;
  return static_cast<int>(code);
}

IppRequest::IppRequest(uint8_t* buffer, size_t capacity, uint16_t operation, uint32_t request_id)
    : buffer_(buffer), capacity_(capacity) {
  // Version 1.1: every CUPS server takes it, and the operations used here need nothing newer.
  const uint8_t header[] = {1,
                            1,
                            static_cast<uint8_t>(operation >> 8),
                            static_cast<uint8_t>(operation),
                            static_cast<uint8_t>(request_id >> 24),
                            static_cast<uint8_t>(request_id >> 16),
                            static_cast<uint8_t>(request_id >> 8),
                            static_cast<uint8_t>(request_id)};
  Put(header, sizeof header);
}

// Every byte of the message passes through here. length_ never exceeds capacity_, so the
// subtraction cannot wrap. Once overflow_ is set it stays set, so a later, shorter piece cannot
// slip in after a gap; callers need to check only End.
void IppRequest::Put(const void* bytes, size_t length) {
  if (overflow_ || capacity_ - length_ < length) {
    overflow_ = true;
    return;
  }
  std::memcpy(buffer_ + length_, bytes, length);
  length_ += length;
}

void IppRequest::Put16(uint16_t v) {
  const uint8_t bytes[] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  Put(bytes, 2);
}

void IppRequest::Group(uint8_t tag) {
  Put(&tag, 1);
}

// Writes tag, name length, name, value length, value. AddBoolean("a", true) comes out as the seven
// bytes 22 00 01 61 00 01 01 in hexadecimal. Lengths over 0xFFFF do not fit their 16-bit fields,
// so they mark the request as overflowed instead of being cut.
void IppRequest::Add(uint8_t value_tag, const char* name, const uint8_t* value, size_t length) {
  const size_t name_length = std::strlen(name);
  if (name_length > 0xFFFF || length > 0xFFFF) {
    overflow_ = true;
    return;
  }
  Put(&value_tag, 1);
  Put16(static_cast<uint16_t>(name_length));
  Put(name, name_length);
  Put16(static_cast<uint16_t>(length));
  Put(value, length);
}

void IppRequest::Add(uint8_t value_tag, const char* name, const char* value) {
  Add(value_tag, name, reinterpret_cast<const uint8_t*>(value), std::strlen(value));
}

void IppRequest::AddInteger(uint8_t value_tag, const char* name, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const uint8_t bytes[] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  Add(value_tag, name, bytes, 4);
}

void IppRequest::AddBoolean(const char* name, bool value) {
  const uint8_t byte = value ? 1 : 0;
  Add(ipp::kBoolean, name, &byte, 1);
}

// The closing tag is added before the check, so a message that lacks room for just that one byte
// also yields 0.
size_t IppRequest::End() {
  Group(ipp::kEndOfAttributes);
  return overflow_ ? 0 : length_;
}

namespace {

// One attribute value of the message at *at, which is moved past it; its group is kept in
// *group as delimiter tags pass. 1: a value, 0: the end of the attributes, -1: malformed.
struct RawValue {
  uint8_t group;
  uint8_t tag;
  const uint8_t* name;  // the attribute's own name (that of the one before for a further value)
  uint16_t name_length;
  const uint8_t* value;
  uint16_t value_length;
};

// The caller passes the same at and v on each step of a walk: group and name carry over from
// earlier steps, and a fresh walk needs a zeroed RawValue. Nothing is copied; name and value point
// into bytes.
int NextValue(const uint8_t* bytes, size_t length, size_t* at, RawValue* v) {
  while (*at < length) {
    const uint8_t tag = bytes[(*at)++];
    if (tag == ipp::kEndOfAttributes) return 0;
    if (tag < 0x10) {
      v->group = tag;
      continue;
    }
    if (length - *at < 2) return -1;
    const uint16_t name_length = static_cast<uint16_t>(bytes[*at] << 8 | bytes[*at + 1]);
    *at += 2;
    // The two extra bytes are the value length that follows the name, so one check covers both
    // reads.
    if (length - *at < name_length + 2u) return -1;
    const uint8_t* name = bytes + *at;
    *at += name_length;
    const uint16_t value_length = static_cast<uint16_t>(bytes[*at] << 8 | bytes[*at + 1]);
    *at += 2;
    if (length - *at < value_length) return -1;
    // A value without a name is one more value of the attribute before it.
    if (name_length != 0) {
      v->name = name;
      v->name_length = name_length;
    } else if (v->name == nullptr) {
      // A further value needs an attribute before it, and the callers' name comparison relies on
      // name being set.
      return -1;
    }
    v->tag = tag;
    v->value = bytes + *at;
    v->value_length = value_length;
    *at += value_length;
    return 1;
  }
  return -1;  // no end-of-attributes tag
}

}  // namespace

// Nine bytes are the least a message can have: the header and an end tag. The status is taken
// before the walk, so Status and Succeeded reflect the header even when false is returned; success
// of the whole takes both Parse and Succeeded.
bool IppResponse::Parse(const uint8_t* bytes, size_t length) {
  bytes_ = nullptr;
  length_ = 0;
  status_ = 0xFFFF;
  if (length < 9) return false;
  status_ = static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
  size_t at = 8;
  RawValue v{};
  int step;
  while ((step = NextValue(bytes, length, &at, &v)) == 1) {
  }
  if (step < 0) return false;
  // Set only after a complete walk, so Find and Get see either a message that walks to its end or
  // a null that makes them return false.
  bytes_ = bytes;
  // The walk stopped just past the end tag, so data behind the attributes is left out of later
  // walks.
  length_ = at;
  return true;
}

bool IppResponse::Find(uint8_t group, const char* name, bool (*match)(const Value&),
                       Value* value) const {
  if (bytes_ == nullptr) return false;
  const size_t name_length = std::strlen(name);
  size_t at = 8;
  RawValue v{};
  while (NextValue(bytes_, length_, &at, &v) == 1) {
    if ((group != 0 && v.group != group) || v.name_length != name_length ||
        std::memcmp(v.name, name, name_length) != 0)
      continue;
    const Value found{v.tag, v.value, v.value_length};
    // A refused value does not end the search; the attribute's further values are offered to match
    // in turn.
    if (match != nullptr && !match(found)) continue;
    *value = found;
    return true;
  }
  return false;
}

namespace {

// One value as text: strings as they are, numbers in decimal, booleans as words.
size_t ValueText(uint8_t tag, const uint8_t* value, size_t length, char* out, size_t room) {
  char text[16];
  const char* from = reinterpret_cast<const char*>(value);
  size_t n = length;
  if ((tag == ipp::kInteger || tag == ipp::kEnum) && length == 4) {
    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(value[0]) << 24 |
                                           static_cast<uint32_t>(value[1]) << 16 |
                                           static_cast<uint32_t>(value[2]) << 8 | value[3]);
    n = static_cast<size_t>(std::snprintf(text, sizeof text, "%d", v));
    from = text;
  } else if (tag == ipp::kBoolean && length == 1) {
    from = value[0] != 0 ? "true" : "false";
    n = std::strlen(from);
  }
  if (n > room) n = room;
  std::memcpy(out, from, n);
  return n;
}

}  // namespace

// With no room or no parsed message, out is left untouched; when the attribute is merely absent,
// out becomes an empty string.
bool IppResponse::Get(uint8_t group, const char* name, char* out, size_t room, bool all) const {
  if (room == 0 || bytes_ == nullptr) return false;
  const size_t name_length = std::strlen(name);
  size_t used = 0;
  bool found = false;
  size_t at = 8;
  RawValue v{};
  while (NextValue(bytes_, length_, &at, &v) == 1) {
    if ((group != 0 && v.group != group) || v.name_length != name_length ||
        std::memcmp(v.name, name, name_length) != 0)
      continue;
    if (found) {
      if (!all) break;
      // used stays at or below room - 1, which keeps a place for the zero. With room 5 and the
      // values "ab" and "cd", the comma goes to 2, one byte is left for the second value, and out
      // reads "ab,c".
      if (used + 1 < room) out[used++] = ',';
    }
    found = true;
    used += ValueText(v.tag, v.value, v.value_length, out + used, room - 1 - used);
  }
  out[used] = 0;
  return found;
}

// Goes through the text form, whose 16 bytes hold any 32-bit number. The fallback covers only a
// missing attribute: a value whose text does not start with a number, such as "true", gives 0.
int32_t IppResponse::GetInteger(uint8_t group, const char* name, int32_t fallback) const {
  char text[16];
  if (!Get(group, name, text, sizeof text)) return fallback;
  return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

}  // namespace platform::terminal
