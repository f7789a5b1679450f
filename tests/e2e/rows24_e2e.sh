#!/usr/bin/env bash
# tests/e2e/rows24_e2e.sh - documents read in a real terminal of 80 x 24 (tmux): 23 text rows
# above the status line on row 24, PgDn and End by 23, Find, the help window and the contents
# menu, with their cells and colours; then a window too small, its notice, and Q.
#
# Usage: rows24_e2e.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
tool="$build/selfdoc"
stub="$build/selfdoc-viewer"
skip_unless_built "$tool" "$stub"
skip_unless_installed tmux
make_work

text="$work/text.txt"
for i in $(seq 1 100); do
  if [[ $i -eq 90 ]]; then
    echo "Line 90 holds the NeedLe to find"
  else
    echo "Line $i of the text"
  fi
done >"$text"
doc="$work/doc"
"$tool" build --stub "$stub" -o "$doc" "$text" >"$work/build.log"
printf 'Alpha line 1\nAlpha line 2\n' >"$work/A.txt"
printf 'Bravo line 1\n' >"$work/B.txt"
menu_doc="$work/menu-doc"
"$tool" build --stub "$stub" -o "$menu_doc" --title "Menu at 24 rows" "$work/A.txt" "$work/B.txt" \
  >>"$work/build.log"

row() { row_of e2e "$1"; }
# The pane's rows with their colours: row N as tmux writes it with escapes.
coloured_row() { colour_screen_of e2e | sed -n "${1}p"; }
rows_shown() { screen_of e2e | wc -l; }
keys() { send_keys e2e "$@"; }
# The SGR of the first cell of a captured row holds the background asked for (ANSI 0 to 7, or
# its 256-colour form).
starts_on_background() {
  local row=$1 colour=$2 esc=$'\e'
  grep -Eq "^($esc\[[0-9;]*m)*$esc\[([0-9;]*;)?(4$colour|48;5;$colour)(;[0-9;]*)?m" <<<"$row"
}

start_server
# The pane's 24 rows: new-session takes the last -y given.
open_pane e2e "sh -c '\"\$0\"; echo \"exit status \$?\"; sleep 60' '$doc'" -y 24

# The first screen: lines 1 to 23, the status line on row 24 in black on light grey.
wait_screen e2e 'Top= 1/100' || fail_stop "the status line with 1/100 did not appear"
[[ "$(rows_shown)" -eq 24 ]] || fail "the pane does not have 24 rows"
[[ "$(row 1)" == "Line 1 of the text"* ]] || fail "row 1 is not line 1"
[[ "$(row 23)" == "Line 23 of the text"* ]] || fail "row 23 is not line 23"
[[ "$(row 24)" == " Top= 1/100"*"<Q>uit <F>ind <N>ext <G>oto <M>ore  F1-Help" ]] ||
  fail "row 24 is not the status line: $(row 24)"
starts_on_background "$(coloured_row 24)" 7 || fail "the status line is not on light grey"
starts_on_background "$(coloured_row 1)" 4 || fail "the text is not on blue"

# PgDn pages by 23; End shows the last 23 lines.
keys NPage
wait_screen e2e 'Top= 24/100' || fail "PgDn did not move to line 24"
[[ "$(row 1)" == "Line 24 of the text"* ]] || fail "after PgDn row 1 is not line 24"
[[ "$(row 23)" == "Line 46 of the text"* ]] || fail "after PgDn row 23 is not line 46"
keys End
wait_screen e2e 'Top= 78/100' || fail "End did not show line 78 first"
[[ "$(row 23)" == "Line 100 of the text"* ]] || fail "after End row 23 is not line 100"

# Find from the top: the hit on line 90 stands in the last page, on its row (13), on red.
keys Home
wait_screen e2e 'Top= 1/100' || fail "Home did not go back to line 1"
keys f
wait_until 10 eval '[[ "$(row 24)" == "Find : "* ]]' || fail "the Find prompt is not on row 24"
type_text e2e needle
keys Enter
wait_screen e2e 'Top= 78/100' || fail "Find did not show the last page"
[[ "$(row 13)" == "Line 90 holds the NeedLe to find"* ]] || fail "row 13 is not the hit's line"
hit_row=$(coloured_row 13)
before_hit=${hit_row%%NeedLe*}
grep -Eq '(\[|;)(41|48;5;1)(;|m)' <<<"$before_hit" ||
  fail "the hit is not shown on red: $(printf '%q' "$hit_row")"

# The help window: rows 7 to 17 as on 25 rows; the status line stays below it.
keys F1
if wait_screen e2e 'Quit +- +Q'; then
  [[ "$(row 8)" == *"Quit              -   Q"* ]] || fail "the help's first line is not on row 8"
  [[ "$(row 16)" == *"More Information  -   M"* ]] || fail "the help's last line is not on row 16"
  [[ "$(row 24)" == " Top= 78/100"* ]] || fail "the status line is covered by the help window"
  keys q
  wait_gone e2e 'Quit +- +Q' || fail "Q did not close the help window"
else
  fail "the help window did not open"
fi
keys q
wait_screen e2e '^exit status 0$' || fail "the viewer did not end with status 0"

# The contents menu: the title bar on rows 1 to 3, the hint on row 24, the backdrop above it.
close_pane e2e
open_pane e2e "sh -c '\"\$0\"; echo \"exit status \$?\"; sleep 60' '$menu_doc'" -y 24
wait_screen e2e 'Enter to Choose\.  Esc to Quit\.' || fail_stop "the menu did not appear"
[[ "$(row 2)" == *"Menu at 24 rows"* ]] || fail "the title is not on row 2"
[[ "$(row 24)" == *" ↑↓ to scroll.  Enter to Choose.  Esc to Quit. "* ]] ||
  fail "the hint is not on row 24: $(row 24)"
[[ "$(row 23)" == "░░░░░░░░"* ]] || fail "the backdrop does not reach row 23: $(row 23)"
keys Down Enter
wait_screen e2e 'Top= 1/1' || fail "the second section did not open"
[[ "$(row 1)" == "Bravo line 1"* ]] || fail "the second section's line is not on row 1"
keys q
wait_screen e2e 'Enter to Choose\.' || fail "the menu did not come back"

# Smaller than 80 x 24: the notice says how to leave; a resize brings the menu back; Q at the
# notice leaves.
tmx resize-window -t e2e -x 60 -y 20
wait_screen e2e 'Q leaves; --text shows the text' || fail "the notice does not say how to leave"
screen_has e2e 'at least 80 x 24' || fail "the notice does not name 80 x 24"
tmx resize-window -t e2e -x 80 -y 24
wait_screen e2e 'Enter to Choose\.  Esc to Quit\.' || fail "the menu did not come back at 80 x 24"
[[ "$(row 24)" == *"Esc to Quit."* ]] || fail "after the resize the hint is not on row 24"
tmx resize-window -t e2e -x 80 -y 25
wait_until 10 eval '[[ "$(rows_shown)" -eq 25 && "$(row 25)" == *"Esc to Quit."* ]]' ||
  fail "at 80 x 25 the hint did not move to row 25"
# Too small for the four lines: the one-line form.
tmx resize-window -t e2e -x 26 -y 3
wait_screen e2e '^ *80x24 needed; Q leaves *$' || fail "the short notice did not come on 26 x 3"
tmx resize-window -t e2e -x 50 -y 10
wait_screen e2e 'Q leaves; --text shows the text' || fail "the notice did not come on 50 x 10"
keys q
wait_screen e2e '^exit status 0$' || fail "Q at the notice did not end the program with 0"

finish
