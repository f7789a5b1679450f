// viewer/viewer.cpp - the viewer screen and its key loop.
//
// Each pass brings TopLine back into the text, redraws the text rows (24, or 23 on a screen of
// 24 rows) only when the page moved or a command asked for it, and always rewrites the status
// line on the last row; then it waits for one key. Keys change the state only; what they mean for
// the screen is settled by the next pass.
#include "viewer/viewer.hpp"

#include "decode/line_table.hpp"
#include "document/document.hpp"
#include "kit/console.hpp"
#include "kit/kit.hpp"
#include "kit/screen.hpp"
#include "kit/strings.hpp"
#include "platform/platform.hpp"
#include "viewer/find.hpp"
#include "viewer/help.hpp"
#include "viewer/print.hpp"

namespace viewer {

namespace {

// Bytes 24 and 25 are the arrows up and down of the screen's character set.
constexpr char kStatusPlain[] =
    " Top=        \x18 \x19 PgDn PgUp Home End -Scroll <Q>uit <F>ind <N>ext <G>oto F1-Help ";
constexpr char kStatusPrinting[] =
    " Top=        \x18 \x19 PgDn  PgUp -Scroll <Q>uit <F>ind <N>ext <G>oto <M>ore  F1-Help ";
constexpr char kStatusMore[] =
    " Top=             <P>rint Screen  <Alt-P>rint All  <Alt-D>isk  <M>ore  F1-Help ";
static_assert(sizeof kStatusPlain - 1 == 80 && sizeof kStatusPrinting - 1 == 80);
static_assert(sizeof kStatusMore - 1 == 79);

constexpr int kCounterColumn = 7;
constexpr int kCounterMax = 12;
constexpr int kHitFg = 14;
constexpr int kHitBg = 4;
// Many terminal emulators keep F1 for their own help, so "?" opens the help window too.
constexpr platform::KeyCode kHelpKey = '?';
// The keys every pager user presses first: Space and b page, j and k scroll, "/" finds. Only
// the small letters: capitals B, J and K stay free.
constexpr platform::KeyCode kPagerDown = ' ';
constexpr platform::KeyCode kPagerUp = 'b';
constexpr platform::KeyCode kPagerLineDown = 'j';
constexpr platform::KeyCode kPagerLineUp = 'k';
constexpr platform::KeyCode kPagerFind = '/';

platform::KeyCode PagerKeyMeaning(platform::KeyCode code) {
  switch (code) {
    case kPagerDown:
      return platform::key::kPgDn;
    case kPagerUp:
      return platform::key::kPgUp;
    case kPagerLineDown:
      return platform::key::kDown;
    case kPagerLineUp:
      return platform::key::kUp;
    case kPagerFind:
      return 'F';
    default:
      return code;
  }
}

platform::TextView StatusText(const ViewerState& state) {
  if (state.StatusChoice == 2) return kStatusMore;
  return startup::PrintEnabled != 0 ? kStatusPrinting : kStatusPlain;
}

platform::String PositionCounter(const ViewerState& state) {
  platform::String counter = platform::IntToText(state.TopLine);
  counter.Append('/');
  counter.Append(platform::IntToText(decode::LineCount));
  counter.Cut(kCounterMax);
  return counter;
}

void UseTextColors() {
  platform::SetTextBackground(startup::TextColors.bg);
  platform::SetTextColor(startup::TextColors.fg);
}

int TextRows(const ViewerState& state) {
  return state.ScreenRows - 1;
}

// Takes the screen's rows as they are now; PageHeight follows them, and a change redraws it all.
void LayOutPage(ViewerState& state) {
  const int rows = platform::ScreenRows();
  const bool changed = rows != state.ScreenRows;
  state.ScreenRows = static_cast<int16_t>(rows);
  const int text_rows = TextRows(state);
  state.PageHeight =
      static_cast<int16_t>(decode::LineCount < text_rows ? decode::LineCount : text_rows);
  if (!changed) return;
  platform::ClearScreen();
  state.Redraw = true;
}

void DrawPage(const ViewerState& state) {
  if (decode::LineCount < TextRows(state)) platform::ClearScreen();
  for (int line = state.TopLine; line <= state.BottomLine; ++line)
    DrawLine(state, line);
}

void ActOnKey(ViewerState& state, platform::KeyCode code) {
  namespace key = platform::key;
  const bool printing = startup::PrintEnabled != 0;
  switch (PagerKeyMeaning(code)) {
    case key::kUp:
    case key::kMouseUp:
      --state.TopLine;
      break;
    case key::kDown:
    case key::kMouseDown:
      ++state.TopLine;
      break;
    case key::kPgUp:
      state.TopLine = static_cast<int16_t>(state.TopLine - state.PageHeight);
      if (state.TopLine < 1) state.TopLine = 1;
      break;
    case key::kPgDn:
      state.TopLine = static_cast<int16_t>(state.TopLine + state.PageHeight);
      break;
    case key::kHome:
      state.TopLine = 1;
      break;
    case key::kEnd:
      state.TopLine = static_cast<int16_t>(decode::LineCount - state.PageHeight + 1);
      break;
    case 'F':
    case 'f':
      state.SearchLine = 1;
      PromptFind(state);
      state.Redraw = true;
      break;
    case 'N':
    case 'n':
      state.Redraw = true;
      if (state.SearchText.length != 0) {
        // A top line typed as 32767 has no line after it; the search then finds nothing.
        if (state.SearchLine < INT16_MAX) ++state.SearchLine;
        SearchForward(state);
      } else {
        state.SearchLine = 1;
        PromptFind(state);
      }
      break;
    case 'G':
    case 'g':
      PromptGotoLine(state);
      break;
    case 'M':
    case 'm':
      ++state.StatusChoice;
      if (!printing || state.StatusChoice == 3) state.StatusChoice = 1;
      break;
    case 'P':
    case 'p':
      if (printing) PrintScreen(state.TopLine, state.BottomLine);
      break;
    case key::kAltP:
      if (printing) PrintAll();
      break;
    case key::kAltD:
      if (printing) PrintToDisk();
      break;
    case key::kF1:
    case kHelpKey:
      ShowHelp();
      break;
    case 'Q':
    case 'q':
    case key::kEsc:
    case key::kRightButton:
      state.Quit = true;
      break;
    default:
      break;
  }
}

void RunPass(ViewerState& state) {
  UseTextColors();
  LayOutPage(state);
  // Find Next starts after this value, the one the last key left, before it is pulled back.
  state.SearchLine = state.TopLine;
  if (state.TopLine < 1) state.TopLine = 1;
  if (state.TopLine + state.PageHeight - 1 > decode::LineCount)
    state.TopLine = static_cast<int16_t>(decode::LineCount - state.PageHeight + 1);
  state.BottomLine = static_cast<int16_t>(state.TopLine + state.PageHeight - 1);

  if (state.TopLine != state.ShownTop || state.Redraw || state.Jumped) DrawPage(state);
  const platform::ColorPair status = startup::StatusColors;
  const int status_row = state.ScreenRows;
  platform::WriteAt(1, status_row, status.fg, status.bg, StatusText(state));
  platform::WriteAt(kCounterColumn, status_row, status.fg, status.bg, PositionCounter(state));
  // The text rows hold the page drawn last, moved by as many lines as the top moved: a terminal
  // can move the rows it shows instead of having them written again. Not for the first page.
  if (state.ShownTop != 0) platform::HintScroll(state.TopLine - state.ShownTop);

  state.HitColumn = 0;
  state.Redraw = false;
  state.Jumped = false;
  state.ShownTop = state.TopLine;
  ActOnKey(state, platform::GetKey());
}

}  // namespace

void DrawLine(const ViewerState& state, int line) {
  const platform::ColorPair text = startup::TextColors;
  const int row = line - state.TopLine + 1;
  platform::WriteAt(1, row, text.fg, text.bg,
                    platform::PadLeft(decode::Line(line), platform::kColumns, ' '));
  if (state.HitColumn == 0) return;
  // A hit near the right edge shows only what fits up to column 80; a line may be 81 long.
  const int hit_row = state.SearchLine - state.TopLine + 1;
  const int room = platform::kColumns - state.HitColumn + 1;
  if (room <= 0 || hit_row < 1 || hit_row > TextRows(state)) return;
  const int shown = state.HitText.length < room ? state.HitText.length : room;
  platform::WriteAt(state.HitColumn, hit_row, kHitFg, kHitBg,
                    platform::TextView(state.HitText.chars, shown));
}

void RunViewer() {
  ViewerState state;
  state.ScreenRows = static_cast<int16_t>(platform::ScreenRows());
  LayOutPage(state);
  platform::CursorOff();
  UseTextColors();
  platform::ClearScreen();
  while (!state.Quit)
    RunPass(state);
}

void ShowSection() {
  decode::AllocateLineTable();
  startup::DecodeSectionBlock();
  // The block is no longer needed once its lines are in the table.
  startup::ReleaseSectionBlock();
  RunViewer();
  decode::ReleaseLineTable();
}

}  // namespace viewer
