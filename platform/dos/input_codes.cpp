// platform/dos/input_codes.cpp - BIOS keys and mouse moves as the viewer's events.
#include "platform/dos/input_codes.hpp"

namespace dos {

namespace {

constexpr int32_t kCell = 8;

uint8_t ExtendedCode(uint8_t scan) {
  // Adding 128 here would overflow the byte: scan code 133 would wrap to 5, while + 6 gives 139.
  if (scan >= 128) return scan <= 140 ? static_cast<uint8_t>(scan + 6) : 0;
  // A scan code in a gap, such as 74, yields 0, which WaitEvent discards before polling on.
  const bool reported = scan == 15 || (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) ||
                        (scan >= 44 && scan <= 50) || (scan >= 59 && scan <= 68) ||
                        (scan >= 71 && scan <= 73) || scan == 75 || scan == 77 || scan >= 79;
  return reported ? static_cast<uint8_t>(128 + scan) : 0;
}

}  // namespace

platform::InputEvent KeyEvent(uint8_t ascii, uint8_t scan) {
  using platform::EventKind;
  // Tested before the range check below, or E0h would pass as typed character 224.
  if (ascii == 0 || ascii == 0xE0) return {EventKind::kKey, ExtendedCode(scan)};
  if (ascii >= 128) return {EventKind::kChar, ascii};
  return {EventKind::kKey, ascii};
}

platform::KeyCode MouseMoveCode(int32_t dx, int32_t dy) {
  // Vertical movement is tested first, so a diagonal (40, -8) reports up, not right.
  if (dy <= -kCell) return platform::key::kMouseUp;
  if (dy >= 3 * kCell) return platform::key::kMouseDown;
  if (dx <= -3 * kCell) return platform::key::kMouseLeft;
  if (dx >= 5 * kCell) return platform::key::kMouseRight;
  return 0;
}

}  // namespace dos
