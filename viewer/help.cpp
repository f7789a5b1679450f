// viewer/help.cpp - the help window: the viewer's key summary.
//
// The texts are the same for every section: the printing keys are listed even where printing
// is off, marked "[if enabled]". The window closes on any event, a mere mouse movement
// included, and swallows it, so that the key that closes help does nothing else.
#include "viewer/help.hpp"

#include "document/document.hpp"
#include "kit/kit.hpp"

namespace viewer {

namespace {

// Bytes 24 and 25 are the arrows up and down of the screen's character set.
constexpr const char* kHelpTexts[] = {
    "Quit              -   Q",
    "Scroll            -   \x18\x19 PgUp PgDn Home End",
    "Goto Line#        -   G",
    "Find              -   F",
    "Find Next         -   N",
    "Print Screen      -   P        [if enabled]",
    "Print All         -   Alt-P    [if enabled]",
    "Print to Disk     -   Alt-D    [if enabled]",
    "More Information  -   M",
};

constexpr int kFirstTextRow = 8;

}  // namespace

void ShowHelp() {
  const platform::ColorPair status = startup::StatusColors;
  platform::OpenWindow(17, 7, 63, 17, status.fg, status.bg, platform::kFrameDouble);
  int row = kFirstTextRow;
  for (const char* text : kHelpTexts)
    platform::WriteAt(19, row++, status.fg, status.bg, text);
  platform::GetKey();
  platform::CloseWindow();
}

}  // namespace viewer
