// platform/linux/input_decoder.hpp - terminal input bytes to key codes, typed characters and
// mouse reports, and the mouse's movement thresholds.
//
// Pure functions over bytes and times: no terminal, no curses, no clock of their own, so that
// every escape-sequence variant and every threshold can be tested from a table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.hpp"

namespace platform::terminal {

// How long a lone Esc waits for the rest of a sequence before it counts as the Esc key.
constexpr int kEscapeDelayMs = 35;
// How long a sequence begun past ESC [ waits for its rest (a mouse report split by a slow link)
// before it is dropped: no key the program reports can be cut short by the wait.
constexpr int kSequenceDelayMs = 300;
// A mouse button held down repeats its code this often.
constexpr int kButtonRepeatMs = 200;

enum class MouseAction : uint8_t {
  kPress,
  kRelease,
  kMotion,
  kWheelUp,
  kWheelDown,
  kWheelLeft,
  kWheelRight
};
enum class MouseButton : uint8_t { kNone, kLeft, kMiddle, kRight };

// One mouse report of the terminal. Columns and rows count from 1.
struct MouseReport {
  MouseAction action = MouseAction::kMotion;
  // The button pressed or released; for a motion, the button held during it (kNone: none).
  MouseButton button = MouseButton::kNone;
  int column = 1;
  int row = 1;
};

enum class InputKind : uint8_t {
  kKey,    // code is a KeyCode 1 to 255
  kChar,   // code is a typed character 128 to 255 of code page 437
  kMouse,  // mouse holds the report
};

struct TerminalInput {
  InputKind kind = InputKind::kKey;
  uint8_t code = 0;
  MouseReport mouse;
};

struct DecodeStep {
  // Bytes taken from the front; 0 when they begin a sequence that is not complete yet.
  size_t consumed = 0;
  // False for bytes that mean nothing to the program (unknown sequences, keys that are not
  // reported): they are consumed and dropped.
  bool has_input = false;
  TerminalInput input;
};

// Decodes the key, character or report at the front of bytes. With final set, no more bytes
// follow soon (the escape delay has run out), so a sequence cut short is decided now: a lone
// Esc is the Esc key, a lone ESC O is Alt-O, anything else incomplete is dropped.
DecodeStep DecodeInput(const uint8_t* bytes, size_t length, bool final);

// How long the incomplete bytes at the front wait for more before DecodeInput is called with
// final set: kEscapeDelayMs where they may be a key on their own (Esc, Alt-O), kSequenceDelayMs
// for a sequence under way.
int SettleDelayMs(const uint8_t* bytes, size_t length);

// The KeyCode of an extended key with its BIOS scan code: 128 + scan code for the scan codes the
// program reports, scan code + 6 for 128 to 140; 0 for the others.
KeyCode ExtendedKey(int scan_code);

// The buttons held after a report (kLeftButtonDown, kRightButtonDown).
uint8_t ButtonsAfter(uint8_t buttons, const MouseReport& report);

// Turns mouse reports into the KeyCodes GetKey returns. The reference point is where the pointer
// was when the wait began and after each reported move; from it, a move of at least 1 row up,
// 3 rows down, 3 columns left or 5 columns right is reported. A press gives the button's code at
// once, and a held button repeats every kButtonRepeatMs.
class MouseTracker {
 public:
  void BeginWait();
  // Takes one report in the order they came; returns its KeyCode, or 0 when it gives none.
  KeyCode Apply(const MouseReport& report, uint64_t now_ms);
  // When the held button repeats next; false when no button is held.
  bool NextRepeat(uint64_t* at_ms) const;
  // The held button's code when its repeat is due at now_ms (the next one counted from then);
  // 0 when none is due.
  KeyCode Repeat(uint64_t now_ms);
  // Forgets the held buttons and the reference point (the pointer's place is kept).
  void Reset();
  uint8_t Buttons() const { return buttons_; }

 private:
  bool known_ = false;  // a report has told where the pointer is
  int column_ = 0;
  int row_ = 0;
  bool reference_set_ = false;
  int reference_column_ = 0;
  int reference_row_ = 0;
  uint8_t buttons_ = 0;
  uint64_t last_code_ms_ = 0;
};

}  // namespace platform::terminal
