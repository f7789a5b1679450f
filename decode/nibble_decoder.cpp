// decode/nibble_decoder.cpp - the 4-bit code, nibble by nibble.
//
// One pass with no look-ahead; nothing is flushed at the end: an unfinished line or escape is
// left in the state, and the caller decides that it is not stored.
#include "decode/nibble_decoder.hpp"

namespace decode {

namespace {

// The escape state and the line's length as locals of one DecodeLine: the line's characters are
// bytes, and a store through them would otherwise make the compiler reload the state for every
// nibble.
struct Registers {
  bool InEscape;
  bool HaveHighHalf;
  uint8_t HighHalf;
};

// Takes nibble n; true when it ended a line.
inline bool TakeNibble(NibbleDecoder* d, Registers* r, uint8_t n) {
  uint8_t c;
  if (r->InEscape) {
    if (!r->HaveHighHalf) {
      r->HighHalf = static_cast<uint8_t>(n * 16);
      r->HaveHighHalf = true;
      return false;
    }
    r->InEscape = false;
    r->HaveHighHalf = false;
    c = static_cast<uint8_t>(r->HighHalf + n);
  } else if (n == format::kEscapeNibble) {
    r->InEscape = true;
    return false;
  } else {
    c = d->symbols[n];
  }
  if (c == format::kEndOfLine) return true;
  d->CurrentLine.Append(c);  // a full line drops c
  return false;
}

}  // namespace

void StartDecoding(NibbleDecoder* d, const uint8_t* symbols) {
  *d = NibbleDecoder();
  for (int i = 0; i < format::kSymbolCount; ++i)
    d->symbols[i] = symbols[i];
}

void FeedBlock(NibbleDecoder* d, const uint8_t* bytes, uint32_t length) {
  d->bytes_ = bytes;
  d->left_ = length;
  d->low_next_ = false;
}

bool DecodeLine(NibbleDecoder* d) {
  // The line returned last time is done with once the caller asks for the next.
  if (d->line_ended_) d->CurrentLine.length = 0;
  Registers r = {d->InEscape, d->HaveHighHalf, d->HighHalf};
  const uint8_t* p = d->bytes_;
  const uint8_t* const end = p + d->left_;
  bool ended = false;
  if (d->low_next_ && p < end) {
    d->low_next_ = false;
    ended = TakeNibble(d, &r, static_cast<uint8_t>(*p++ & 0x0F));
  }
  while (!ended && p < end) {
    const uint8_t byte = *p;
    if (TakeNibble(d, &r, static_cast<uint8_t>(byte >> 4))) {
      d->low_next_ = true;  // the line ended in the high nibble: its byte's low one comes next
      ended = true;
      break;
    }
    ++p;
    ended = TakeNibble(d, &r, static_cast<uint8_t>(byte & 0x0F));
  }
  d->InEscape = r.InEscape;
  d->HaveHighHalf = r.HaveHighHalf;
  d->HighHalf = r.HighHalf;
  d->left_ = static_cast<uint32_t>(end - p);
  d->bytes_ = p;
  d->line_ended_ = ended;
  return ended;
}

bool Unfinished(const NibbleDecoder& d) {
  return (!d.line_ended_ && d.CurrentLine.length > 0) || d.HaveHighHalf;
}

}  // namespace decode
