// tests/platform/dos/input_codes_test.cpp - BIOS keys and mouse moves as the viewer's events.
#include "platform/dos/input_codes.hpp"

#include <gtest/gtest.h>

namespace {

using platform::EventKind;

// One BIOS key as dos::KeyEvent takes it, its character and its scan code, with the event it must
// give. The kind matters as much as the code: a typed character 130 is a kChar, so it can't be
// taken for the mouse code 130.
struct KeyCase {
  const char* name;
  uint8_t ascii, scan;
  EventKind kind;
  // 0 stands for a key that is not reported.
  uint8_t code;
};

// With a character of 0 or 0xE0 the scan code decides: scan 59 gives 59 + 128 = 187. From 133 on
// the sum would no longer fit a byte, so those scans give scan + 6, as in 133 + 6 = 139.
constexpr KeyCase kKeyCases[] = {
    {"Enter", 13, 0x1C, EventKind::kKey, 13},
    {"Esc", 27, 0x01, EventKind::kKey, 27},
    {"a letter", 'q', 0x10, EventKind::kKey, 'q'},
    {"Ctrl-A", 1, 0x1E, EventKind::kKey, 1},
    {"a typed e acute", 130, 0x12, EventKind::kChar, 130},
    {"F1", 0, 59, EventKind::kKey, 187},
    {"Alt-P", 0, 25, EventKind::kKey, 153},
    {"Alt-D", 0, 32, EventKind::kKey, 160},
    {"Home", 0, 71, EventKind::kKey, 199},
    {"Up", 0, 72, EventKind::kKey, 200},
    {"PgUp", 0, 73, EventKind::kKey, 201},
    {"End", 0, 79, EventKind::kKey, 207},
    {"Down", 0, 80, EventKind::kKey, 208},
    {"PgDn", 0, 81, EventKind::kKey, 209},
    {"grey Up of an enhanced keyboard", 0xE0, 72, EventKind::kKey, 200},
    {"Shift-Tab", 0, 15, EventKind::kKey, 143},
    {"scan 127", 0, 127, EventKind::kKey, 255},
    {"F11 (scan 133) as scan + 6", 0, 133, EventKind::kKey, 139},
    {"scan 140 as scan + 6", 0, 140, EventKind::kKey, 146},
    // Scan codes that would give the mouse events' codes 128 to 133, and others not reported.
    {"scan 0", 0, 0, EventKind::kKey, 0},
    {"scan 1", 0, 1, EventKind::kKey, 0},
    {"scan 5", 0, 5, EventKind::kKey, 0},
    {"scan 14", 0, 14, EventKind::kKey, 0},
    {"scan 26", 0, 26, EventKind::kKey, 0},
    {"scan 39", 0, 39, EventKind::kKey, 0},
    {"scan 51", 0, 51, EventKind::kKey, 0},
    {"scan 69", 0, 69, EventKind::kKey, 0},
    {"scan 74", 0, 74, EventKind::kKey, 0},
    {"scan 76", 0, 76, EventKind::kKey, 0},
    {"scan 78", 0, 78, EventKind::kKey, 0},
    {"scan 141", 0, 141, EventKind::kKey, 0},
};

TEST(DosKeyEvent, BiosKeysBecomeKeyCodes) {
  for (const KeyCase& c : kKeyCases) {
    // The rows share the checks below, so the trace is what names the failing key.
    SCOPED_TRACE(c.name);
    const platform::InputEvent e = dos::KeyEvent(c.ascii, c.scan);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.code, c.code);
  }
}

// A distance in pixels from the middle and the code it must give, 0 for a move too short to count.
// Each limit is tested on both sides: 7 and 8 up, 23 and 24 down or left, 39 and 40 right. Where
// both directions pass their limit, the vertical one wins: -40, -8 gives 128, not 130.
struct MoveCase {
  int32_t dx, dy;
  platform::KeyCode code;
};

// The pointer starts in the middle; cells are 8 pixels.
constexpr MoveCase kMoveCases[] = {
    {0, 0, 0},     {0, -7, 0}, {0, -8, 128}, {0, 23, 0},     {0, 24, 129},  {-23, 0, 0},
    {-24, 0, 130}, {39, 0, 0}, {40, 0, 131}, {-40, -8, 128}, {40, 24, 129},
};

TEST(DosMouseMoveCode, ThresholdsFromTheMiddle) {
  for (const MoveCase& c : kMoveCases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    EXPECT_EQ(dos::MouseMoveCode(c.dx, c.dy), c.code);
  }
}

}  // namespace
