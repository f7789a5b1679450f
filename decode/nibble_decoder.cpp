// decode/nibble_decoder.cpp - the 4-bit code: whole bytes where they hold two plain characters,
// nibble by nibble elsewhere.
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
  int length;
};

// Takes nibble n; true when it ended a line. Inlined: it runs for every nibble the byte table
// does not take, and a call would cost more than its work.
[[gnu::always_inline]] inline bool TakeNibble(const uint8_t* symbols, uint8_t* chars, Registers* r,
                                              uint8_t n) {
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
    c = symbols[n];
  }
  if (c == format::kEndOfLine) return true;
  if (r->length < format::kCurrentLineCapacity) chars[r->length++] = c;  // a full line drops c
  return false;
}

}  // namespace

void StartDecoding(NibbleDecoder* d, const uint8_t* symbols) {
  *d = NibbleDecoder();
  for (int i = 0; i < format::kSymbolCount; ++i)
    d->symbols[i] = symbols[i];
  for (int byte = 0; byte < 256; ++byte) {
    const int high = byte >> 4;
    const int low = byte & 0x0F;
    uint16_t pair = format::kEndOfLine;
    if (high != format::kEscapeNibble && low != format::kEscapeNibble &&
        symbols[high] != format::kEndOfLine && symbols[low] != format::kEndOfLine)
      pair = static_cast<uint16_t>(symbols[high] | symbols[low] << 8);
    d->pairs_[byte] = pair;
  }
}

void FeedBlock(NibbleDecoder* d, const uint8_t* bytes, uint32_t length) {
  d->bytes_ = bytes;
  d->left_ = length;
  d->low_next_ = false;
}

bool DecodeLine(NibbleDecoder* d) {
  // The line returned last time is done with once the caller asks for the next.
  if (d->line_ended_) d->CurrentLine.length = 0;
  Registers r = {d->InEscape, d->HaveHighHalf, d->HighHalf, d->CurrentLine.length};
  const uint8_t* const symbols = d->symbols;
  const uint16_t* const pairs = d->pairs_;
  uint8_t* const chars = d->CurrentLine.chars;
  const uint8_t* p = d->bytes_;
  const uint8_t* const end = p + d->left_;
  // The next nibble is the low one of *p (else the high one).
  bool low_next = d->low_next_;
  bool ended = false;
  while (p < end) {
    // Two nibbles a step, and a literal's three at once, while the line has room for two more
    // characters and the bytes a step may read are there; a line end in the symbol table, the
    // line's end and the piece's end go nibble by nibble below. The runs of plain bytes have
    // loops of their own, with nothing else live, so that a machine of few registers keeps
    // them in registers.
    uint8_t* out = chars + r.length;
    if (!r.InEscape && end - p > 2) {
      // No step makes more than two characters of each byte it takes, so the room is counted
      // in bytes once; a step may read two bytes beyond p.
      const uint32_t room = static_cast<uint32_t>(format::kCurrentLineCapacity - r.length) / 2;
      const uint8_t* const stop = static_cast<uint32_t>(end - 2 - p) < room ? end - 2 : p + room;
      while (p < stop) {
        if (!low_next) {
          while (p < stop) {
            const uint16_t pair = pairs[*p];
            if (static_cast<uint8_t>(pair) == format::kEndOfLine) break;
            out[0] = static_cast<uint8_t>(pair);
            out[1] = static_cast<uint8_t>(pair >> 8);
            out += 2;
            ++p;
          }
        } else {
          while (p < stop) {
            const uint16_t pair = pairs[static_cast<uint8_t>(p[0] << 4 | p[1] >> 4)];
            if (static_cast<uint8_t>(pair) == format::kEndOfLine) break;
            out[0] = static_cast<uint8_t>(pair);
            out[1] = static_cast<uint8_t>(pair >> 8);
            out += 2;
            ++p;
          }
        }
        if (p >= stop) break;
        // A byte (or, out of step, two halves) that holds an escape or a line end.
        uint8_t c;
        const uint8_t b = p[0];
        if (!low_next) {
          if (b >= format::kEscapeNibble << 4) {
            // The literal is this byte's low nibble and the next one's high: the low one of
            // that byte comes next.
            c = static_cast<uint8_t>(b << 4 | p[1] >> 4);
            ++p;
            low_next = true;
          } else if ((b & 0x0F) == format::kEscapeNibble && symbols[b >> 4] != format::kEndOfLine) {
            *out++ = symbols[b >> 4];
            c = p[1];  // the literal is the next byte
            p += 2;
          } else {
            break;
          }
        } else {
          const uint8_t next = p[1];
          if ((b & 0x0F) == format::kEscapeNibble) {
            // The literal is the next byte: the high nibble of the one after comes next.
            c = next;
            p += 2;
            low_next = false;
          } else if (next >> 4 == format::kEscapeNibble &&
                     symbols[b & 0x0F] != format::kEndOfLine) {
            *out++ = symbols[b & 0x0F];
            c = static_cast<uint8_t>(next << 4 | p[2] >> 4);
            p += 2;
          } else {
            break;
          }
        }
        if (c == format::kEndOfLine) {
          ended = true;
          break;
        }
        *out++ = c;
      }
    }
    r.length = static_cast<int>(out - chars);
    if (ended || p == end) break;
    const uint8_t n = static_cast<uint8_t>(low_next ? *p++ & 0x0F : *p >> 4);
    low_next = !low_next;
    if (TakeNibble(symbols, chars, &r, n)) {
      ended = true;
      break;
    }
  }
  d->InEscape = r.InEscape;
  d->HaveHighHalf = r.HaveHighHalf;
  d->HighHalf = r.HighHalf;
  d->CurrentLine.length = static_cast<uint8_t>(r.length);
  d->left_ = static_cast<uint32_t>(end - p);
  d->bytes_ = p;
  d->low_next_ = low_next;
  d->line_ended_ = ended;
  return ended;
}

bool Unfinished(const NibbleDecoder& d) {
  return (!d.line_ended_ && d.CurrentLine.length > 0) || d.HaveHighHalf;
}

}  // namespace decode
