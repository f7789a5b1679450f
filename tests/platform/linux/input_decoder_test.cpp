// tests/platform/linux/input_decoder_test.cpp - terminal bytes to KeyCodes, typed characters
// and mouse reports, and the mouse's movement thresholds and button repeat.
#include "platform/linux/input_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::terminal::ButtonsAfter;
using platform::terminal::DecodeInput;
using platform::terminal::DecodeStep;
using platform::terminal::InputKind;
using platform::terminal::MouseAction;
using platform::terminal::MouseButton;
using platform::terminal::MouseReport;
using platform::terminal::MouseTracker;
using platform::terminal::TerminalInput;

// Everything the bytes decode to, as a burst read at once and then nothing more (so that a
// lone Esc at the end is decided).
std::vector<TerminalInput> DecodeAll(const std::string& text) {
  // Steps through the bytes by what each decode consumed. A step may consume bytes and give no
  // input; that is how dropped sequences pass without a trace in the result.
  std::vector<TerminalInput> out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t at = 0;
  while (at < text.size()) {
    // The true tells the decoder that nothing more will come, so an unfinished sequence is decided
    // instead of waited for.
    DecodeStep step = DecodeInput(bytes + at, text.size() - at, true);
    EXPECT_GT(step.consumed, 0u) << "no progress at byte " << at;
    // Without this a step that consumes nothing would repeat forever; the check above has already
    // recorded the failure.
    if (step.consumed == 0) break;
    at += step.consumed;
    if (step.has_input) out.push_back(step.input);
  }
  return out;
}

// The KeyCodes of a burst; a typed character shows as 1000 + its byte, a mouse report as -1.
std::vector<int> Codes(const std::string& text) {
  // The offset keeps the kinds apart in one list of numbers: a typed e acute is 1130, while a
  // plain 130 would be the key code of that value.
  std::vector<int> codes;
  for (const TerminalInput& input : DecodeAll(text)) {
    if (input.kind == InputKind::kKey) codes.push_back(input.code);
    if (input.kind == InputKind::kChar) codes.push_back(1000 + input.code);
    if (input.kind == InputKind::kMouse) codes.push_back(-1);
  }
  return codes;
}

// A burst of bytes and the codes it must give, in order. An empty list means the bytes are
// consumed and nothing is reported.
struct KeyCase {
  const char* name;
  // A std::string, so that a row can hold a zero byte.
  std::string bytes;
  std::vector<int> codes;
};

// Most special keys are the PC scan code + 128: Up is 72 + 128 = 200. Scans above 127 give scan +
// 6, so F11, 133, is 139. In xterm's sequences the second number is 1 plus 1 for Shift, 2 for Alt
// and 4 for Ctrl; the 5 in ESC [1;5D is therefore Ctrl, and the key 243. Some literals are split
// after \x1b because a following hex digit, such as d or 1, would be read as part of the escape.
const KeyCase kKeyCases[] = {
    // Ordinary characters and control keys.
    {"letter", "a", {97}},
    {"capital", "Q", {81}},
    {"enter", "\r", {13}},
    {"ctrl-j", "\n", {10}},
    {"tab", "\t", {9}},
    {"backspace as DEL", "\x7f", {8}},
    {"backspace as ctrl-h", "\x08", {8}},
    {"ctrl-a", "\x01", {1}},
    {"ctrl-z byte", "\x1a", {26}},
    {"nul is never a key", std::string(1, '\0'), {}},
    {"lone esc", "\x1b", {27}},
    {"esc pressed twice", "\x1b\x1b", {27, 27}},
    {"esc then a sequence", "\x1b\x1b[A", {27, 200}},
    // Cursor keys: xterm's normal and application modes.
    {"up csi", "\x1b[A", {200}},
    {"down csi", "\x1b[B", {208}},
    {"right csi", "\x1b[C", {205}},
    {"left csi", "\x1b[D", {203}},
    {"home csi", "\x1b[H", {199}},
    {"end csi", "\x1b[F", {207}},
    {"up ss3", "\x1bOA", {200}},
    {"down ss3", "\x1bOB", {208}},
    {"right ss3", "\x1bOC", {205}},
    {"left ss3", "\x1bOD", {203}},
    {"home ss3", "\x1bOH", {199}},
    {"end ss3", "\x1bOF", {207}},
    // The Linux console, screen and tmux (VT220 keys), and rxvt's Home and End.
    {"home vt220", "\x1b[1~", {199}},
    {"insert", "\x1b[2~", {210}},
    {"delete", "\x1b[3~", {211}},
    {"end vt220", "\x1b[4~", {207}},
    {"page up", "\x1b[5~", {201}},
    {"page down", "\x1b[6~", {209}},
    {"home rxvt", "\x1b[7~", {199}},
    {"end rxvt", "\x1b[8~", {207}},
    // Function keys in every form.
    {"f1 ss3", "\x1bOP", {187}},
    {"f2 ss3", "\x1bOQ", {188}},
    {"f3 ss3", "\x1bOR", {189}},
    {"f4 ss3", "\x1bOS", {190}},
    {"f1 rxvt", "\x1b[11~", {187}},
    {"f4 rxvt", "\x1b[14~", {190}},
    {"f1 linux", "\x1b[[A", {187}},
    {"f5 linux", "\x1b[[E", {191}},
    {"f5", "\x1b[15~", {191}},
    {"f6", "\x1b[17~", {192}},
    {"f10", "\x1b[21~", {196}},
    {"f11 is scan 133 + 6", "\x1b[23~", {139}},
    {"f12 is scan 134 + 6", "\x1b[24~", {140}},
    // xterm's modifier parameter: Ctrl forms the PC has, else the plain key.
    {"ctrl-left", "\x1b[1;5D", {243}},
    {"ctrl-right", "\x1b[1;5C", {244}},
    {"ctrl-home", "\x1b[1;5H", {247}},
    {"ctrl-end", "\x1b[1;5F", {245}},
    {"ctrl-page-up is scan 132 + 6", "\x1b[5;5~", {138}},
    {"ctrl-page-down", "\x1b[6;5~", {246}},
    {"shift-up is up", "\x1b[1;2A", {200}},
    {"ctrl-up is up", "\x1b[1;5A", {200}},
    {"alt-down is down", "\x1b[1;3B", {208}},
    {"ctrl-up without the 1", "\x1b[5A", {200}},
    {"shift-f1", "\x1b[1;2P", {212}},
    {"ctrl-f1", "\x1b[1;5P", {222}},
    {"alt-f1", "\x1b[1;3P", {232}},
    {"shift-f5", "\x1b[15;2~", {216}},
    {"ctrl-f12", "\x1b[24;5~", {144}},
    {"alt-f11", "\x1b[23;3~", {145}},
    {"old xterm shift-f1", "\x1bO2P", {212}},
    // rxvt's own modifier forms.
    {"rxvt ctrl-left", "\x1bOd", {243}},
    {"rxvt ctrl-right", "\x1bOc", {244}},
    {"rxvt ctrl-up is up", "\x1bOa", {200}},
    {"rxvt shift-down is down", "\x1b[b", {208}},
    {"rxvt ctrl-home", "\x1b[7^", {247}},
    {"rxvt ctrl-end", "\x1b[8^", {245}},
    {"rxvt ctrl-f1", "\x1b[11^", {222}},
    {"rxvt shift-insert", "\x1b[2$", {210}},
    {"rxvt shift-f11", "\x1b[23$", {141}},
    {"back tab", "\x1b[Z", {143}},
    // Alt with letters and digits: the PC's scan codes.
    {"alt-p", "\x1bp", {153}},
    {"alt-shift-p", "\x1bP", {153}},
    {"alt-d",
     "\x1b"
     "d",
     {160}},
    {"alt-q", "\x1bq", {144}},
    {"alt-a",
     "\x1b"
     "a",
     {158}},
    {"alt-z", "\x1bz", {172}},
    {"alt-m", "\x1bm", {178}},
    {"alt-1",
     "\x1b"
     "1",
     {248}},
    {"alt-0 is scan 129 + 6",
     "\x1b"
     "0",
     {135}},
    {"alt-minus", "\x1b-", {136}},
    {"alt-equals", "\x1b=", {137}},
    {"alt-o alone", "\x1bO", {152}},
    {"alt-comma is not reported", "\x1b,", {}},
    {"alt-space is not reported", "\x1b ", {}},
    {"alt-enter is not reported", "\x1b\r", {}},
    // The keypad in application mode.
    {"keypad enter", "\x1bOM", {13}},
    {"keypad 0", "\x1bOp", {'0'}},
    {"keypad 9", "\x1bOy", {'9'}},
    {"keypad plus", "\x1bOk", {'+'}},
    // Sequences the program has no use for are dropped whole; what follows still counts.
    {"focus in", "\x1b[I", {}},
    {"focus out", "\x1b[O", {}},
    {"unknown tilde key", "\x1b[99~x", {'x'}},
    {"shift-f3 of one terminal is not guessed", "\x1b[25~", {}},
    {"reply to a query", "\x1b[?1;2c", {}},
    {"sequence broken by a control byte", "\x1b[1\x01", {1}},
    {"keys in one burst", "\x1b[A\x1b[Bq\x1bOP", {200, 208, 'q', 187}},
    // UTF-8 typing: code page 437 characters beyond ASCII, others dropped.
    {"e acute", "\xc3\xa9", {1000 + 130}},
    {"u umlaut", "\xc3\xbc", {1000 + 129}},
    {"y umlaut", "\xc3\xbf", {1000 + 152}},
    {"pound", "\xc2\xa3", {1000 + 156}},
    {"one half", "\xc2\xbd", {1000 + 171}},
    {"alpha", "\xce\xb1", {1000 + 224}},
    {"sharp s", "\xc3\x9f", {1000 + 225}},
    {"greek beta as sharp s", "\xce\xb2", {1000 + 225}},
    {"greek mu as micro", "\xce\xbc", {1000 + 230}},
    {"box corner", "\xe2\x94\x8c", {1000 + 218}},
    {"euro is not in the code page", "\xe2\x82\xac", {}},
    {"smiley glyph is no typed character", "\xe2\x98\xba", {}},
    {"wide character", "\xe6\x97\xa5", {}},
    {"four-byte emoji", "\xf0\x9f\x98\x80", {}},
    {"stray byte", "\xff", {}},
    {"lead byte then ascii",
     "\xc3"
     "a",
     {'a'}},
    {"over-long slash", "\xc0\xaf", {}},
    {"surrogate", "\xed\xa0\x80", {}},
    {"cut-off character", "\xc3", {}},
    {"alt with e acute", "\x1b\xc3\xa9", {}},
    {"text around a character", "a\xc3\xa9z", {'a', 1000 + 130, 'z'}},
};

// Each row goes through DecodeAll, so it also checks that every step moves forward and that what
// follows a dropped sequence is still read.
TEST(DecodeInput, KeysFromEveryTerminal) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Codes(c.bytes), c.codes);
  }
}

// How a control sequence is taken apart: separators, empty and long numbers, more parameters
// than are kept, intermediate bytes, private markers, endings, and where a broken one stops.
const KeyCase kCsiCases[] = {
    {"colons separate like semicolons", "\x1b[1:5D", {243}},
    {"an empty first parameter counts as 0", "\x1b[;5D", {243}},
    {"leading zeros", "\x1b[0005~", {201}},
    {"a number too long for any key", "\x1b[" + std::string(40, '9') + "~x", {'x'}},
    {"parameters past the eighth are not kept", "\x1b[1;5;3;4;5;6;7;8;9;10D", {243}},
    {"an intermediate byte is passed over", "\x1b[1;5 D", {243}},
    {"48 bytes without an end are dropped",
     "\x1b[" + std::string(50, '1') + "x",
     {'1', '1', '1', '1', 'x'}},
    {"a reply with the > marker", "\x1b[>0;115;0cq", {'q'}},
    {"a reply with the = marker", "\x1b[=1uq", {'q'}},
    {"rxvt's @ ending is Ctrl and Shift", "\x1b[5@", {138}},
    {"alt-delete is delete", "\x1b[3;3~", {211}},
    {"an unknown final byte", "\x1b[5Xq", {'q'}},
    {"the Linux console's keys stop at F5", "\x1b[[Fx", {'x'}},
    {"broken off by the next sequence", "\x1b[1\x1b[A", {200}},
    {"rxvt's decimal mouse needs three numbers", "\x1b[32;10Mq", {'q'}},
};

// The limit of 48 counts from the Esc: Esc, [ and 46 of the fifty digits are dropped, and the
// remaining four digits and the x are read as keys. Of ten parameters the first eight are kept,
// which still leaves the 5 for Ctrl in second place. A sequence broken off by a new Esc is
// dropped, and the new one is decoded in full.
TEST(DecodeInput, ControlSequencesTakenApart) {
  for (const KeyCase& c : kCsiCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Codes(c.bytes), c.codes);
  }
}

// The start of a sequence, which gives nothing while more may come.
struct PartCase {
  const char* name;
  std::string bytes;
  // Empty where the rest is dropped; ESC O alone becomes Alt-O, 152.
  std::vector<int> when_settled;  // the codes once the escape delay has run out
};

// Between them the rows stop inside each form the decoder waits on: escape sequences, both kinds
// of mouse report and characters of several bytes. Only the lone Esc and ESC O are keys in their
// own right.
const PartCase kPartCases[] = {
    {"esc", "\x1b", {27}},
    {"csi", "\x1b[", {}},
    {"csi with a parameter", "\x1b[1;5", {}},
    {"ss3", "\x1bO", {152}},
    {"linux function key", "\x1b[[", {}},
    {"sgr mouse report", "\x1b[<0;10;", {}},
    {"old mouse report", "\x1b[M\x20\x2a", {}},
    {"utf-8 character", "\xe2\x94", {}},
    {"alt with a character", "\x1b\xc3", {}},
};

// A sequence that has not arrived in full waits for its rest instead of being misread.
TEST(DecodeInput, IncompleteSequencesWaitForTheRest) {
  for (const PartCase& c : kPartCases) {
    SCOPED_TRACE(c.name);
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
    // With false as the last argument more bytes may still arrive. Consuming 0 tells the caller to
    // keep these bytes and try again with the next ones added.
    EXPECT_EQ(DecodeInput(bytes, c.bytes.size(), false).consumed, 0u);
    // Codes decodes the same bytes as settled, which gives the other half of the rule.
    EXPECT_EQ(Codes(c.bytes), c.when_settled);
  }
}

// How long to wait for the rest depends on what is there. Esc, ESC O and ESC [ can each come from
// a key press alone, so they get the short delay; once a parameter has followed, only a sequence
// fits, and the longer delay lets a slow line deliver it.
TEST(SettleDelayMs, OnlyWhatMayBeAKeyIsDecidedQuickly) {
  using platform::terminal::kEscapeDelayMs;
  using platform::terminal::kSequenceDelayMs;
  using platform::terminal::SettleDelayMs;
  auto delay = [](const std::string& s) {
    return SettleDelayMs(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  EXPECT_EQ(delay("\x1b"), kEscapeDelayMs);
  EXPECT_EQ(delay("\x1bO"), kEscapeDelayMs);
  EXPECT_EQ(delay("\x1b["), kEscapeDelayMs);
  EXPECT_EQ(delay("\x1b[<0;10"), kSequenceDelayMs);
  EXPECT_EQ(delay("\x1b[1;5"), kSequenceDelayMs);
  // The delay is felt at each press of Esc, so it must stay short.
  EXPECT_LT(kEscapeDelayMs, 100);
}

// The bytes of a single report and the action, button and place it must decode to.
struct MouseCase {
  const char* name;
  std::string bytes;
  MouseAction action;
  MouseButton button;
  // Counted from 1 as the terminal sends them; a report with a 0 has no place and is dropped.
  int column, row;
};

// Builds the older report, in which each number is one byte with 32 added. Column 200 is sent as
// 232, a byte above 127 that must not be taken for part of a UTF-8 character. A byte ends at 255,
// so this form reaches column 223 at most.
std::string Old(int code, int column, int row) {
  return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(32 + column) +
         static_cast<char>(32 + row);
}

// In the button number 0, 1 and 2 are left, middle and right and 3 is none; 32 is added for motion
// and 64 marks the wheel. So 35 is a move with no button held, and 20 is the left button with 4
// for Shift and 16 for Ctrl, both ignored. The newer form ends a release with a small m and names
// the button; the older one sends 3, so its button is kNone.
const MouseCase kMouseCases[] = {
    {"sgr left press", "\x1b[<0;10;5M", MouseAction::kPress, MouseButton::kLeft, 10, 5},
    {"sgr left release", "\x1b[<0;10;5m", MouseAction::kRelease, MouseButton::kLeft, 10, 5},
    {"sgr middle press", "\x1b[<1;3;4M", MouseAction::kPress, MouseButton::kMiddle, 3, 4},
    {"sgr right press", "\x1b[<2;3;4M", MouseAction::kPress, MouseButton::kRight, 3, 4},
    {"sgr shift and ctrl ignored", "\x1b[<20;7;8M", MouseAction::kPress, MouseButton::kLeft, 7, 8},
    {"sgr drag", "\x1b[<32;11;5M", MouseAction::kMotion, MouseButton::kLeft, 11, 5},
    {"sgr move", "\x1b[<35;12;6M", MouseAction::kMotion, MouseButton::kNone, 12, 6},
    {"sgr wheel up", "\x1b[<64;1;1M", MouseAction::kWheelUp, MouseButton::kNone, 1, 1},
    {"sgr wheel down", "\x1b[<65;2;3M", MouseAction::kWheelDown, MouseButton::kNone, 2, 3},
    {"sgr wheel left", "\x1b[<66;2;3M", MouseAction::kWheelLeft, MouseButton::kNone, 2, 3},
    {"sgr far corner", "\x1b[<0;300;120M", MouseAction::kPress, MouseButton::kLeft, 300, 120},
    {"old left press", Old(0, 10, 5), MouseAction::kPress, MouseButton::kLeft, 10, 5},
    {"old release", Old(3, 10, 5), MouseAction::kRelease, MouseButton::kNone, 10, 5},
    {"old move", Old(35, 80, 25), MouseAction::kMotion, MouseButton::kNone, 80, 25},
    {"old wheel down", Old(65, 1, 2), MouseAction::kWheelDown, MouseButton::kNone, 1, 2},
    {"old far column", Old(0, 200, 5), MouseAction::kPress, MouseButton::kLeft, 200, 5},
    {"rxvt decimal press", "\x1b[32;10;5M", MouseAction::kPress, MouseButton::kLeft, 10, 5},
};

TEST(DecodeInput, MouseReports) {
  for (const MouseCase& c : kMouseCases) {
    SCOPED_TRACE(c.name);
    std::vector<TerminalInput> inputs = DecodeAll(c.bytes);
    // An ASSERT, because the lines below index the first input.
    ASSERT_EQ(inputs.size(), 1u);
    // The mouse fields are looked at only once the kind says that the input is a report.
    ASSERT_EQ(inputs[0].kind, InputKind::kMouse);
    EXPECT_EQ(inputs[0].mouse.action, c.action);
    EXPECT_EQ(inputs[0].mouse.button, c.button);
    EXPECT_EQ(inputs[0].mouse.column, c.column);
    EXPECT_EQ(inputs[0].mouse.row, c.row);
  }
}

// A report without a usable place or button must vanish altogether: Codes would show a -1 for it,
// and the bytes read as plain keys would show as their codes.
TEST(DecodeInput, MouseReportsWithoutAPlaceAreDropped) {
  EXPECT_EQ(Codes("\x1b[<0;0;5M"), std::vector<int>{});
  EXPECT_EQ(Codes("\x1b[<0;5M"), std::vector<int>{});
  EXPECT_EQ(Codes("\x1b[<128;5;5M"), std::vector<int>{});  // buttons beyond the wheel
}

// A move with no button held, which also tells the tracker that any button it thought held is up.
MouseReport Move(int column, int row) {
  return {MouseAction::kMotion, MouseButton::kNone, column, row};
}
// The place is fixed at 40, 12, as the tests that use it look only at the button.
MouseReport Press(MouseButton button) {
  return {MouseAction::kPress, button, 40, 12};
}
MouseReport Release(MouseButton button) {
  return {MouseAction::kRelease, button, 40, 12};
}

// A place the pointer goes to and the code for that move, 0 when it stays within the limits.
struct ThresholdCase {
  const char* name;
  int column, row;  // where the pointer goes from 40, 12
  platform::KeyCode code;
};

// A move counts from one row up, three rows down, three columns left or five columns right. These
// are the DOS limits of 8, 24, 24 and 40 pixels in cells of 8. A diagonal move that passes two
// limits reports the vertical one: 37, 11 is 128, not 130.
const ThresholdCase kThresholdCases[] = {
    {"one row up", 40, 11, 128},
    {"one row down", 40, 13, 0},
    {"two rows down", 40, 14, 0},
    {"three rows down", 40, 15, 129},
    {"two columns left", 38, 12, 0},
    {"three columns left", 37, 12, 130},
    {"four columns right", 44, 12, 0},
    {"five columns right", 45, 12, 131},
    {"up and left: up", 37, 11, 128},
    {"down and right: down", 45, 15, 129},
    {"far up", 40, 1, 128},
};

TEST(MouseTracker, MovesFromTheReferencePoint) {
  for (const ThresholdCase& c : kThresholdCases) {
    SCOPED_TRACE(c.name);
    // A new tracker for each row, since a reported move would shift the reference for the next.
    MouseTracker tracker;
    tracker.BeginWait();
    EXPECT_EQ(tracker.Apply(Move(40, 12), 0), 0);  // the first report only tells the place
    EXPECT_EQ(tracker.Apply(Move(c.column, c.row), 0), c.code);
  }
}

// Short moves add up, because the reference stays put until a move is reported: rows 13 and 14
// give 0, and row 15, three from 12, gives 129. From then on 15 is the reference, so 17 is too
// near and 18 counts. The last move is a single row up from 18, which is enough for 128.
TEST(MouseTracker, AReportedMoveBecomesTheNewReference) {
  MouseTracker tracker;
  tracker.BeginWait();
  tracker.Apply(Move(40, 12), 0);
  EXPECT_EQ(tracker.Apply(Move(40, 13), 0), 0);
  EXPECT_EQ(tracker.Apply(Move(40, 14), 0), 0);
  EXPECT_EQ(tracker.Apply(Move(40, 15), 0), 129);
  EXPECT_EQ(tracker.Apply(Move(40, 17), 0), 0);  // two rows from 15
  EXPECT_EQ(tracker.Apply(Move(40, 18), 0), 129);
  EXPECT_EQ(tracker.Apply(Move(40, 17), 0), 128);
}

// Row 16 shows the difference: four rows from the old reference 12 it would count as a move down,
// but only two from 14 it does not. Row 17 is three away and does.
TEST(MouseTracker, EachWaitStartsFromWhereThePointerIs) {
  MouseTracker tracker;
  tracker.BeginWait();
  tracker.Apply(Move(40, 12), 0);
  EXPECT_EQ(tracker.Apply(Move(40, 14), 0), 0);
  tracker.BeginWait();  // the next GetKey: 40, 14 is the reference now
  EXPECT_EQ(tracker.Apply(Move(40, 16), 0), 0);
  EXPECT_EQ(tracker.Apply(Move(40, 17), 0), 129);
}

// The press gives the code and the release gives 0, so a click is reported once. The middle button
// has no code, and the wheel gives the same codes as a move up or down.
TEST(MouseTracker, ButtonsAndWheel) {
  MouseTracker tracker;
  tracker.BeginWait();
  EXPECT_EQ(tracker.Apply(Press(MouseButton::kLeft), 0), 133);
  EXPECT_EQ(tracker.Apply(Release(MouseButton::kLeft), 0), 0);
  EXPECT_EQ(tracker.Apply(Press(MouseButton::kRight), 0), 132);
  EXPECT_EQ(tracker.Apply(Release(MouseButton::kRight), 0), 0);
  EXPECT_EQ(tracker.Apply(Press(MouseButton::kMiddle), 0), 0);
  EXPECT_EQ(tracker.Apply({MouseAction::kWheelUp, MouseButton::kNone, 40, 12}, 0), 128);
  EXPECT_EQ(tracker.Apply({MouseAction::kWheelDown, MouseButton::kNone, 40, 12}, 0), 129);
}

TEST(MouseTracker, AHeldButtonRepeatsEvery200Ms) {
  MouseTracker tracker;
  tracker.BeginWait();
  // The times are in milliseconds and passed in by the caller, so the test needs no waiting.
  EXPECT_EQ(tracker.Apply(Press(MouseButton::kLeft), 1000), 133);
  uint64_t due = 0;
  // False when no button is held; otherwise due receives the time of the next repeat, here 1000 +
  // 200.
  ASSERT_TRUE(tracker.NextRepeat(&due));
  EXPECT_EQ(due, 1200u);
  // One millisecond early gives 0 and leaves the repeat due; at 1200 it fires and the next falls
  // at 1400.
  EXPECT_EQ(tracker.Repeat(1199), 0);
  EXPECT_EQ(tracker.Repeat(1200), 133);
  EXPECT_EQ(tracker.Repeat(1399), 0);
  EXPECT_EQ(tracker.Repeat(1400), 133);
  tracker.Apply(Release(MouseButton::kLeft), 1450);
  // The release ends the repeating, so even a much later call gives 0.
  EXPECT_FALSE(tracker.NextRepeat(&due));
  EXPECT_EQ(tracker.Repeat(5000), 0);

  // A new press starts its own count, and the repeat carries the code of the button now held.
  EXPECT_EQ(tracker.Apply(Press(MouseButton::kRight), 6000), 132);
  EXPECT_EQ(tracker.Repeat(6200), 132);
}

// Both the button bits and the pending repeat must go. A repeat left behind would go on giving
// codes for a button whose release may never be seen.
TEST(MouseTracker, ResetForgetsHeldButtons) {
  MouseTracker tracker;
  tracker.Apply(Press(MouseButton::kLeft), 0);
  tracker.Reset();
  EXPECT_EQ(tracker.Buttons(), 0);
  uint64_t due = 0;
  EXPECT_FALSE(tracker.NextRepeat(&due));
}

// The held buttons before and after a report as bits: 1 for left, 2 for right, 3 for both.
struct ButtonsCase {
  const char* name;
  uint8_t before;
  MouseReport report;
  uint8_t after;
};

// A press or release changes its own bit, but a release that names no button clears both. A motion
// report replaces the old state by what it says itself: with none held 3 becomes 0, which makes up
// for a lost release, and a drag with left turns 0 into 1. Wheel reports say nothing about buttons
// and leave the bits alone.
const ButtonsCase kButtonsCases[] = {
    {"left press", 0, Press(MouseButton::kLeft), 1},
    {"right press with left held", 1, Press(MouseButton::kRight), 3},
    {"left release with both held", 3, Release(MouseButton::kLeft), 2},
    {"old release lets go of all", 3, Release(MouseButton::kNone), 0},
    {"move with none held", 3, Move(1, 1), 0},
    {"drag with left held", 0, {MouseAction::kMotion, MouseButton::kLeft, 1, 1}, 1},
    {"middle press is no button of ours", 0, Press(MouseButton::kMiddle), 0},
    {"wheel leaves them", 2, {MouseAction::kWheelUp, MouseButton::kNone, 1, 1}, 2},
};

TEST(ButtonsAfter, HeldButtons) {
  for (const ButtonsCase& c : kButtonsCases) {
    SCOPED_TRACE(c.name);
    // The state goes in and comes out as a value, so the rows need no tracker and don't depend on
    // their order.
    EXPECT_EQ(ButtonsAfter(c.before, c.report), c.after);
  }
}

}  // namespace
