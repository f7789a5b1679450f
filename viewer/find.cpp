// viewer/find.cpp - the Find, Find Next and Go to line commands.
//
// Searching works on the decoded line table only; the screen learns about a hit through the
// viewer state, and the next pass of the key loop draws it. The prompts borrow the left part
// of the status line in a one-row window and give it back before they return.
#include "viewer/find.hpp"

#include "decode/line_table.hpp"
#include "document/document.hpp"
#include "kit/console.hpp"
#include "kit/kit.hpp"
#include "kit/strings.hpp"

namespace viewer {

namespace {

// Reads one line typed after a prompt on the status row (the screen's last); the echo appears in
// the status colours. False when the reader left the prompt with Esc (answer unchanged).
bool AskOnStatusRow(int window_right, platform::TextView prompt, platform::String* answer) {
  const platform::ColorPair status = startup::StatusColors;
  const int row = platform::ScreenRows();
  platform::OpenWindow(1, row, window_right, row, status.fg, status.bg, platform::kFrameBlank);
  platform::WriteAt(1, row, status.fg, status.bg, prompt);
  platform::PlaceCursor(8, row);
  platform::SetTextBackground(status.bg);
  platform::SetTextColor(status.fg);
  const bool entered = platform::ReadInputLine(answer);
  platform::CloseWindow();
  return entered;
}

// The first position (from 1) of needle in haystack, 0 when there is none. An empty haystack
// holds nothing, not even an empty needle; an empty needle is at position 1 of any other.
int FindPosition(platform::TextView haystack, platform::TextView needle) {
  if (haystack.length == 0) return 0;
  for (int start = 0; start + needle.length <= haystack.length; ++start) {
    int i = 0;
    while (i < needle.length && haystack[start + i] == needle[i])
      ++i;
    if (i == needle.length) return start + 1;
  }
  return 0;
}

}  // namespace

void PromptFind(ViewerState& state) {
  // Left with Esc: no search, and the search text stays what it was.
  if (!AskOnStatusRow(40, "Find : ", &state.SearchText)) return;
  SearchForward(state);
}

void SearchForward(ViewerState& state) {
  const int last = decode::LineCount;
  if (state.SearchLine > last) return;
  const int first = state.SearchLine < 1 ? 1 : state.SearchLine;
  const platform::String wanted = platform::Upper(state.SearchText);
  for (int i = first; i <= last; ++i) {
    const platform::TextView line = decode::Line(i);
    const int p = FindPosition(platform::Upper(line), wanted);
    if (p == 0) continue;
    state.HitColumn = static_cast<int16_t>(p);
    // The highlight shows the characters as the line holds them, not as they were typed.
    state.HitText.Assign(platform::TextView(line.chars + (p - 1), wanted.length));
    state.TopLine = static_cast<int16_t>(i);
    state.SearchLine = static_cast<int16_t>(i);
    return;
  }
}

void PromptGotoLine(ViewerState& state) {
  platform::String typed;
  // Left with Esc: no jump, and nothing to redraw.
  if (!AskOnStatusRow(12, "Line # ", &typed)) return;
  int32_t value = 0;
  if (platform::TextToInt(typed, &value) == 0) {
    // Only the low 16 bits count, read as a signed number: 40000 becomes a negative line.
    state.TopLine = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
  }
  state.Jumped = true;
}

}  // namespace viewer
