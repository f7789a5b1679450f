#!/usr/bin/env bash
# tests/e2e/viewer_e2e.sh - a real one-section document in a real terminal (tmux, 80 x 25):
# the first screen, a scroll, a highlighted hit, the help window, Q, and the terminal back
# with exit status 0.
#
# Usage: viewer_e2e.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
tool="$build/selfdoc"
stub="$build/selfdoc-viewer"
skip_unless_built "$tool" "$stub"
skip_unless_installed tmux
make_work

# A text of 100 numbered lines with a word to find on line 60, in mixed case.
text="$work/text.txt"
for i in $(seq 1 100); do
  if [[ $i -eq 60 ]]; then
    echo "Line 60 holds the NeedLe to find"
  else
    echo "Line $i of the end-to-end text"
  fi
done >"$text"
doc="$work/doc"
"$tool" build --stub "$stub" -o "$doc" "$text" >/dev/null

screen() { screen_of e2e; }
row() { row_of e2e "$1"; }

# The shell prints a marker first, so that the terminal's contents from before the viewer can
# be told from the viewer's own screen when it is gone again.
start_server
open_pane_with_status e2e "$work/status" "echo BEFORE-THE-VIEWER; '$doc'"

# The first screen: lines 1 to 24 and the status line with the counter.
wait_screen e2e 'Top= 1/100' || fail "the status line with 1/100 did not appear"
[[ "$(row 1)" == "Line 1 of the end-to-end text"* ]] || fail "row 1 is not line 1"
[[ "$(row 24)" == "Line 24 of the end-to-end text"* ]] || fail "row 24 is not line 24"
row 25 | grep -q -- '<Q>uit <F>ind <N>ext <G>oto' || fail "the status line lacks the keys"
screen | grep -q BEFORE-THE-VIEWER && fail "the viewer does not cover the whole terminal"

# A scroll: PgDn shows lines 25 to 48.
tmx send-keys -t e2e NPage
wait_screen e2e 'Top= 25/100' || fail "PgDn did not move to line 25"
[[ "$(row 1)" == "Line 25 of the end-to-end text"* ]] || fail "after PgDn row 1 is not line 25"
tmx send-keys -t e2e Down
wait_screen e2e 'Top= 26/100' || fail "Down did not move to line 26"

# Find, in small letters: line 60 comes to the top with the word in yellow on red.
tmx send-keys -t e2e f
wait_screen e2e '^Find : ' || fail "the Find prompt did not appear"
tmx send-keys -t e2e -l needle
tmx send-keys -t e2e Enter
wait_screen e2e 'Top= 60/100' || fail "Find did not bring line 60 to the top"
[[ "$(row 1)" == "Line 60 holds the NeedLe to find"* ]] || fail "row 1 is not the hit's line"
# The hit's cells carry a red background (ANSI colour 1) and the rest of the row does not.
hit_row=$(colour_screen_of e2e | sed -n 1p)
before_hit=${hit_row%%NeedLe*}
if ! grep -Eq '(\[|;)(41|48;5;1)(;|m)' <<<"$before_hit"; then
  fail "the hit is not shown on red: $(printf '%q' "$hit_row")"
fi

# The help window, by F1 and by "?"; Q closes it without leaving the viewer.
for key in F1 '?'; do
  tmx send-keys -t e2e "$key"
  if wait_screen e2e 'Quit +- +Q'; then
    screen | grep -q 'Print to Disk     -   Alt-D    \[if enabled\]' ||
      fail "the help window ($key) lacks its printing line"
    tmx send-keys -t e2e q
    wait_gone e2e 'Quit +- +Q' || fail "Q did not close the help window ($key)"
    row 25 | grep -q 'Top= 60/100' || fail "the viewer did not stay after Q closed help ($key)"
  else
    fail "the help window did not open on $key"
  fi
done

# Q leaves: the terminal is back as it was, and the program ended with status 0.
tmx send-keys -t e2e q
expect_status "$work/status" 0 "the viewer after Q" 10
screen | grep -q BEFORE-THE-VIEWER || fail "the terminal's earlier contents did not come back"
screen | grep -q 'Top=' && fail "the viewer's status line is still on the screen"

finish
