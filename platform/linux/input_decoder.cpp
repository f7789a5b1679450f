// platform/linux/input_decoder.cpp - the escape sequences of xterm, the Linux console,
// screen/tmux and rxvt, UTF-8 typing and mouse reports, decoded into what GetKey reports.
//
// Extended keys become 128 + BIOS scan code, as a PC keyboard gives them; a modified key whose
// PC form is not reported falls back to the plain key, so that Ctrl-Up still moves up.
#include "platform/linux/input_decoder.hpp"

#include "format/cp437.hpp"

namespace platform::terminal {

namespace {

constexpr uint8_t kEscByte = 0x1B;

// The named keys of the escape sequences and their BIOS scan codes: plain, with Shift, with Ctrl
// and with Alt.
enum Named : int { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kF1 };
struct ScanCodes {
  int plain, shift, ctrl, alt;
};
constexpr ScanCodes kNamedScans[] = {
    {72, 72, 141, 152},    // Up
    {80, 80, 145, 160},    // Down
    {75, 75, 115, 155},    // Left
    {77, 77, 116, 157},    // Right
    {71, 71, 119, 151},    // Home
    {79, 79, 117, 159},    // End
    {73, 73, 132, 153},    // PgUp
    {81, 81, 118, 161},    // PgDn
    {82, 82, 146, 162},    // Ins
    {83, 83, 147, 163},    // Del
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
};
constexpr int kNamedCount = static_cast<int>(sizeof kNamedScans / sizeof kNamedScans[0]);
constexpr int kBackTabScan = 15;

// Alt with a letter gives the letter key's scan code.
constexpr uint8_t kLetterScans[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A to M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N to Z
};

// The xterm modifier parameter is 1 + a bit set: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

DecodeStep Dropped(size_t consumed) {
  DecodeStep step;
  step.consumed = consumed;
  return step;
}

DecodeStep KeyStep(size_t consumed, KeyCode code) {
  DecodeStep step;
  step.consumed = consumed;
  if (code == 0) return step;
  step.has_input = true;
  step.input.kind = InputKind::kKey;
  step.input.code = code;
  return step;
}

KeyCode NamedKey(int named, int modifiers) {
  if (named < 0 || named >= kNamedCount) return 0;
  const ScanCodes& scans = kNamedScans[named];
  int scan = scans.plain;
  if (modifiers & kCtrl) {
    scan = scans.ctrl;
  } else if (modifiers & (kAlt | kMeta)) {
    scan = scans.alt;
  } else if (modifiers & kShift) {
    scan = scans.shift;
  }
  KeyCode code = ExtendedKey(scan);
  return code != 0 ? code : ExtendedKey(scans.plain);
}

// The modifier bits of an xterm parameter (absent or 1: none).
int Modifiers(int parameter) {
  return parameter >= 2 ? parameter - 1 : 0;
}

// The key of a "CSI number ~" sequence (also rxvt's ^ $ @ endings); -1 for none.
int TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return kHome;  // VT220 Find, rxvt Home
    case 2:
      return kIns;
    case 3:
      return kDel;
    case 4:
    case 8:
      return kEnd;  // VT220 Select, rxvt End
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return kF1 + number - 11;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return kF1 + 5 + number - 17;
    case 23:
    case 24:
      return kF1 + 10 + number - 23;
    default:
      return -1;
  }
}

// The key a final letter names in CSI and SS3 sequences; -1 for none.
int LetterKey(uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kF1 + (final_byte - 'P');
    default:
      return -1;
  }
}

// rxvt's arrows: lower-case finals, with Shift after CSI and with Ctrl after SS3.
int RxvtArrow(uint8_t final_byte) {
  switch (final_byte) {
    case 'a':
      return kUp;
    case 'b':
      return kDown;
    case 'c':
      return kRight;
    case 'd':
      return kLeft;
    default:
      return -1;
  }
}

DecodeStep MouseStep(size_t consumed, int code, int column, int row, bool release) {
  if (column < 1 || row < 1) return Dropped(consumed);
  MouseReport report;
  report.column = column;
  report.row = row;
  if (code & 128) return Dropped(consumed);  // buttons 8 to 11
  const int low = code & 3;
  if (code & 64) {
    if (release) return Dropped(consumed);
    constexpr MouseAction kWheels[] = {MouseAction::kWheelUp, MouseAction::kWheelDown,
                                       MouseAction::kWheelLeft, MouseAction::kWheelRight};
    report.action = kWheels[low];
  } else {
    constexpr MouseButton kButtons[] = {MouseButton::kLeft, MouseButton::kMiddle,
                                        MouseButton::kRight, MouseButton::kNone};
    report.button = kButtons[low];
    if (code & 32) {
      report.action = MouseAction::kMotion;
    } else if (release || report.button == MouseButton::kNone) {
      // The old encoding tells a release by button 3 and not which button it was.
      report.action = MouseAction::kRelease;
    } else {
      report.action = MouseAction::kPress;
    }
  }
  DecodeStep step;
  step.consumed = consumed;
  step.has_input = true;
  step.input.kind = InputKind::kMouse;
  step.input.mouse = report;
  return step;
}

// The length of a UTF-8 sequence from its first byte; 0 for a byte that cannot begin one.
int Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Characters typed that code page 437 shows under another code point.
struct Alias {
  uint32_t code_point;
  uint8_t byte;
};
constexpr Alias kAliases[] = {
    {0x03B2, 225},  // Greek beta, drawn like sharp s
    {0x03BC, 230},  // Greek mu, the micro sign
    {0x2126, 234},  // the ohm sign, Omega
    {0x2211, 228},  // n-ary sum, Sigma
    {0x2208, 238},  // element of, epsilon
    {0x03D5, 237},  // phi symbol
    {0x2205, 237},  // empty set, phi
};

int TypedByte(uint32_t code_point) {
  int byte = Cp437FromUnicode(code_point);
  if (byte < 0) {
    for (const Alias& alias : kAliases)
      if (alias.code_point == code_point) byte = alias.byte;
  }
  return byte;
}

// A UTF-8 character at the front; a character beyond ASCII becomes its code page 437 byte, or
// is dropped when the code page has none.
DecodeStep DecodeUtf8(const uint8_t* bytes, size_t length, bool final) {
  const int n = Utf8Length(bytes[0]);
  if (n == 0) return Dropped(1);
  uint32_t code_point = bytes[0] & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    if (static_cast<size_t>(i) >= length) return final ? Dropped(length) : Dropped(0);
    const uint8_t b = bytes[i];
    if ((b & 0xC0) != 0x80) return Dropped(static_cast<size_t>(i));
    // Over-long forms, surrogates and code points beyond U+10FFFF are not characters.
    if (i == 1) {
      if ((bytes[0] == 0xE0 && b < 0xA0) || (bytes[0] == 0xED && b >= 0xA0) ||
          (bytes[0] == 0xF0 && b < 0x90) || (bytes[0] == 0xF4 && b >= 0x90))
        return Dropped(1);
    }
    code_point = (code_point << 6) | (b & 0x3F);
  }
  const int byte = TypedByte(code_point);
  if (byte < 128) return Dropped(static_cast<size_t>(n));
  DecodeStep step;
  step.consumed = static_cast<size_t>(n);
  step.has_input = true;
  step.input.kind = InputKind::kChar;
  step.input.code = static_cast<uint8_t>(byte);
  return step;
}

// What the bytes at the front are when they are not a whole sequence yet: nothing for now, or,
// once no more are coming, dropped.
DecodeStep Incomplete(size_t length, bool final) {
  return final ? Dropped(length) : Dropped(0);
}

// The Linux console's F1 to F5: ESC [ [ A to E.
DecodeStep DecodeLinuxFunctionKey(const uint8_t* bytes, size_t length, bool final) {
  if (length < 4) return Incomplete(length, final);
  if (bytes[3] >= 'A' && bytes[3] <= 'E') return KeyStep(4, NamedKey(kF1 + bytes[3] - 'A', 0));
  return Dropped(4);
}

// The old mouse encoding: ESC [ M and three bytes, each 32 + a value.
DecodeStep DecodeOldMouse(const uint8_t* bytes, size_t length, bool final) {
  if (length < 6) return Incomplete(length, final);
  return MouseStep(6, bytes[3] - 32, bytes[4] - 32, bytes[5] - 32, false);
}

// A control sequence taken apart: ESC [, a private marker (< = > ?), numbers separated by ; or :,
// intermediate bytes (ignored) and a final byte.
struct CsiSequence {
  static constexpr int kMaxParams = 8;
  uint8_t private_marker = 0;
  int params[kMaxParams] = {};
  int count = 0;  // parameters given, an empty one counting as 0
  uint8_t final_byte = 0;
  size_t consumed = 0;
};

// Adds a digit to the parameter under way; a number past 100000 stops growing, and parameters
// beyond the eighth are not kept.
void AddDigit(CsiSequence* csi, uint8_t digit) {
  if (csi->count < CsiSequence::kMaxParams && csi->params[csi->count] < 100000)
    csi->params[csi->count] = csi->params[csi->count] * 10 + (digit - '0');
}

// Takes the sequence apart into csi; false when the bytes are no whole sequence, with *step
// saying what becomes of them.
bool ParseCsi(const uint8_t* bytes, size_t length, bool final, CsiSequence* csi, DecodeStep* step) {
  constexpr size_t kLongest = 48;  // a longer run without an end is garbage
  size_t i = 2;
  if (bytes[i] == '<' || bytes[i] == '=' || bytes[i] == '>' || bytes[i] == '?')
    csi->private_marker = bytes[i++];
  bool any = false;
  for (;; ++i) {
    if (i >= kLongest) {
      *step = Dropped(i);
      return false;
    }
    if (i >= length) {
      *step = Incomplete(length, final);
      return false;
    }
    const uint8_t c = bytes[i];
    if (c >= '0' && c <= '9') {
      AddDigit(csi, c);
      any = true;
    } else if (c == ';' || c == ':') {
      if (csi->count < CsiSequence::kMaxParams) ++csi->count;
      any = true;
    } else if ((c >= 0x40 && c <= 0x7E) || c == '$') {
      break;  // the final byte ($ is rxvt's Shift ending)
    } else if (c < 0x20 || c > 0x2F) {
      // A sequence broken off by another byte, which is decoded next. Intermediate bytes
      // (0x20 to 0x2F) mean nothing to the program and are passed over.
      *step = Dropped(i);
      return false;
    }
  }
  if (any && csi->count < CsiSequence::kMaxParams) ++csi->count;
  csi->final_byte = bytes[i];
  csi->consumed = i + 1;
  return true;
}

// CSI number ~ (with a modifier parameter), and rxvt's endings ^ (Ctrl), $ (Shift) and @
// (Ctrl and Shift).
DecodeStep TildeKeyStep(const CsiSequence& csi) {
  int modifiers = Modifiers(csi.count >= 2 ? csi.params[1] : 1);
  if (csi.final_byte == '^') modifiers |= kCtrl;
  if (csi.final_byte == '$') modifiers |= kShift;
  if (csi.final_byte == '@') modifiers |= kCtrl | kShift;
  return KeyStep(csi.consumed, NamedKey(TildeKey(csi.params[0]), modifiers));
}

// What a whole control sequence means to the program.
DecodeStep CsiMeaning(const CsiSequence& csi) {
  const uint8_t f = csi.final_byte;
  if (csi.private_marker == '<') {
    if ((f != 'M' && f != 'm') || csi.count < 3) return Dropped(csi.consumed);
    return MouseStep(csi.consumed, csi.params[0], csi.params[1], csi.params[2], f == 'm');
  }
  if (csi.private_marker != 0) return Dropped(csi.consumed);  // replies to queries and the like
  if (f == 'M' && csi.count == 3)                             // rxvt's decimal mouse encoding
    return MouseStep(csi.consumed, csi.params[0] - 32, csi.params[1], csi.params[2], false);
  if (f == '~' || f == '^' || f == '$' || f == '@') return TildeKeyStep(csi);
  if (f == 'Z') return KeyStep(csi.consumed, ExtendedKey(kBackTabScan));
  if (int named = RxvtArrow(f); named >= 0) return KeyStep(csi.consumed, NamedKey(named, kShift));
  if (int named = LetterKey(f); named >= 0) {
    // ESC [ 1 ; 5 A; some terminals leave out the 1 (ESC [ 5 A).
    const int modifiers = Modifiers(csi.count >= 2   ? csi.params[1]
                                    : csi.count == 1 ? csi.params[0]
                                                     : 1);
    return KeyStep(csi.consumed, NamedKey(named, modifiers));
  }
  return Dropped(csi.consumed);
}

// ESC [ ... : cursor and function keys, and mouse reports.
DecodeStep DecodeCsi(const uint8_t* bytes, size_t length, bool final) {
  if (length < 3) return Incomplete(length, final);
  if (bytes[2] == '[') return DecodeLinuxFunctionKey(bytes, length, final);
  if (bytes[2] == 'M') return DecodeOldMouse(bytes, length, final);
  CsiSequence csi;
  DecodeStep step;
  if (!ParseCsi(bytes, length, final, &csi, &step)) return step;
  return CsiMeaning(csi);
}

// ESC O ... : xterm's application-mode keys, the keypad, rxvt's Ctrl-arrows.
DecodeStep DecodeSs3(const uint8_t* bytes, size_t length, bool final) {
  size_t i = 2;
  int modifier = 0;
  while (i < length && bytes[i] >= '0' && bytes[i] <= '9' && i < 6) {
    modifier = modifier * 10 + (bytes[i] - '0');
    ++i;
  }
  if (i >= length) {
    if (!final) return Dropped(0);
    if (i == 2) return KeyStep(2, ExtendedKey(kLetterScans['O' - 'A']));  // Alt-O alone
    return Dropped(length);
  }
  const uint8_t c = bytes[i];
  const size_t consumed = i + 1;
  if (int named = LetterKey(c); named >= 0)
    return KeyStep(consumed, NamedKey(named, Modifiers(modifier)));
  if (int named = RxvtArrow(c); named >= 0) return KeyStep(consumed, NamedKey(named, kCtrl));
  if (c == 'M') return KeyStep(consumed, key::kEnter);
  // The keypad in application mode: j to y are * + , - . / and the digits 0 to 9.
  if (c >= 'j' && c <= 'y')
    return KeyStep(consumed, static_cast<KeyCode>("*+,-./0123456789"[c - 'j']));
  if (c == 'X') return KeyStep(consumed, '=');
  if (i == 2 && (c < 0x40 || c > 0x7E)) {
    // Not a sequence: Alt-O, then the byte after it on its own.
    return KeyStep(2, ExtendedKey(kLetterScans['O' - 'A']));
  }
  return Dropped(consumed);
}

DecodeStep DecodeEscape(const uint8_t* bytes, size_t length, bool final) {
  if (length < 2) return final ? KeyStep(1, key::kEsc) : Dropped(0);
  const uint8_t c = bytes[1];
  if (c == '[') return DecodeCsi(bytes, length, final);
  if (c == 'O') return DecodeSs3(bytes, length, final);
  // Esc pressed twice: the first is the Esc key, the second begins anew.
  if (c == kEscByte) return KeyStep(1, key::kEsc);
  if (c >= 'a' && c <= 'z') return KeyStep(2, ExtendedKey(kLetterScans[c - 'a']));
  if (c >= 'A' && c <= 'Z') return KeyStep(2, ExtendedKey(kLetterScans[c - 'A']));
  // Alt with 1 to 9, 0, - and = gives the scan codes 120 to 131.
  if (c >= '1' && c <= '9') return KeyStep(2, ExtendedKey(120 + (c - '1')));
  if (c == '0') return KeyStep(2, ExtendedKey(129));
  if (c == '-') return KeyStep(2, ExtendedKey(130));
  if (c == '=') return KeyStep(2, ExtendedKey(131));
  if (c >= 0x80) {
    // Alt with a character beyond ASCII is no key of the PC: drop the whole character.
    DecodeStep rest = DecodeUtf8(bytes + 1, length - 1, final);
    if (rest.consumed == 0) return Dropped(0);
    return Dropped(1 + rest.consumed);
  }
  // Alt with a blank, punctuation or a control key: the PC reports none of these.
  return Dropped(2);
}

}  // namespace

int SettleDelayMs(const uint8_t* bytes, size_t length) {
  if (length >= 3 && bytes[0] == kEscByte && bytes[1] == '[') return kSequenceDelayMs;
  return kEscapeDelayMs;
}

KeyCode ExtendedKey(int scan) {
  const bool reported = scan == 15 || (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) ||
                        (scan >= 44 && scan <= 50) || (scan >= 59 && scan <= 68) ||
                        (scan >= 71 && scan <= 73) || scan == 75 || scan == 77 ||
                        (scan >= 79 && scan <= 127);
  if (reported) return static_cast<KeyCode>(128 + scan);
  if (scan >= 128 && scan <= 140) return static_cast<KeyCode>(scan + 6);
  return 0;
}

DecodeStep DecodeInput(const uint8_t* bytes, size_t length, bool final) {
  if (length == 0) return Dropped(0);
  const uint8_t b = bytes[0];
  if (b == kEscByte) return DecodeEscape(bytes, length, final);
  if (b >= 0x80) return DecodeUtf8(bytes, length, final);
  if (b == 0) return Dropped(1);  // Ctrl-Space and the like: GetKey never returns 0
  if (b == 127) return KeyStep(1, key::kBackspace);
  return KeyStep(1, b);
}

uint8_t ButtonsAfter(uint8_t buttons, const MouseReport& report) {
  uint8_t bit = 0;
  if (report.button == MouseButton::kLeft) bit = kLeftButtonDown;
  if (report.button == MouseButton::kRight) bit = kRightButtonDown;
  switch (report.action) {
    case MouseAction::kPress:
      return buttons | bit;
    case MouseAction::kRelease:
      return report.button == MouseButton::kNone ? 0 : buttons & ~bit;
    case MouseAction::kMotion:
      return report.button == MouseButton::kNone ? 0 : buttons | bit;
    default:
      return buttons;
  }
}

void MouseTracker::BeginWait() {
  reference_set_ = known_;
  reference_column_ = column_;
  reference_row_ = row_;
}

KeyCode MouseTracker::Apply(const MouseReport& report, uint64_t now_ms) {
  buttons_ = ButtonsAfter(buttons_, report);
  known_ = true;
  column_ = report.column;
  row_ = report.row;
  KeyCode code = 0;
  switch (report.action) {
    case MouseAction::kPress:
      if (report.button == MouseButton::kLeft) code = key::kLeftButton;
      if (report.button == MouseButton::kRight) code = key::kRightButton;
      if (code != 0) last_code_ms_ = now_ms;
      if (!reference_set_) BeginWait();
      return code;
    case MouseAction::kRelease:
      if (!reference_set_) BeginWait();
      return 0;
    case MouseAction::kWheelUp:
      code = key::kMouseUp;
      break;
    case MouseAction::kWheelDown:
      code = key::kMouseDown;
      break;
    case MouseAction::kWheelLeft:
      code = key::kMouseLeft;
      break;
    case MouseAction::kWheelRight:
      code = key::kMouseRight;
      break;
    case MouseAction::kMotion: {
      if (!reference_set_) {
        BeginWait();
        return 0;
      }
      const int dx = column_ - reference_column_;
      const int dy = row_ - reference_row_;
      if (dy <= -1) {
        code = key::kMouseUp;
      } else if (dy >= 3) {
        code = key::kMouseDown;
      } else if (dx <= -3) {
        code = key::kMouseLeft;
      } else if (dx >= 5) {
        code = key::kMouseRight;
      }
      break;
    }
  }
  if (code != 0) BeginWait();
  return code;
}

bool MouseTracker::NextRepeat(uint64_t* at_ms) const {
  if ((buttons_ & (kLeftButtonDown | kRightButtonDown)) == 0) return false;
  *at_ms = last_code_ms_ + kButtonRepeatMs;
  return true;
}

KeyCode MouseTracker::Repeat(uint64_t now_ms) {
  uint64_t due = 0;
  if (!NextRepeat(&due) || now_ms < due) return 0;
  last_code_ms_ = now_ms;
  return (buttons_ & kLeftButtonDown) ? key::kLeftButton : key::kRightButton;
}

void MouseTracker::Reset() {
  buttons_ = 0;
  reference_set_ = false;
}

}  // namespace platform::terminal
