#!/usr/bin/env bash
# tests/e2e/menu_e2e.sh - a multi-section document in a real terminal: the contents menu, one
# section chosen, read and left, then Esc on the menu and exit status 0.
#
# Runs in a tmux server of its own (80 x 25), which the trap always takes down.
# Arguments: BUILD_DIR [SOURCE_DIR].
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
selfdoc="$build/selfdoc"
skip_unless_built "$selfdoc"
skip_unless_installed tmux
make_work

# Waits until the screen shows the text (a fixed string), or no longer shows it.
expect_text() { wait_text e2e "$1" 20 || fail_stop "the screen never showed \"$1\""; }
expect_gone() { wait_text_gone e2e "$1" 20 || fail_stop "the screen still shows \"$1\""; }
keys() { send_keys e2e "$@"; }

cd "$work"
printf 'Alpha line 1\nAlpha line 2\n' >A.txt
printf 'Bravo line 1\nBravo line 2\nBravo line 3\n' >B.txt
printf 'Charlie line 1\n' >C.txt
"$selfdoc" build -o "$work/menu-doc" --title "Menu end-to-end" A.txt B.txt C.txt ||
  fail_stop "selfdoc build could not make the document"

start_server
open_pane_with_status e2e "$work/status" "LC_ALL=C.UTF-8 '$work/menu-doc'"

# The contents menu: the title bar and the hint line.
expect_text "Menu end-to-end"
expect_text "Enter to Choose.  Esc to Quit."

# The second section, read and left.
keys Down
keys Enter
expect_text "Bravo line 1"
expect_text "Bravo line 3"
expect_gone "Enter to Choose."
keys q
expect_text "Enter to Choose.  Esc to Quit."
expect_gone "Bravo line 1"
# The menu comes back with the section just read still highlighted: the marker on the second
# title row (row 9), none on the first.
screen=$(screen_of e2e)
sed -n 9p <<<"$screen" | grep -qF "►" || fail_stop "the second title is not highlighted on return"
sed -n 8p <<<"$screen" | grep -qF "►" && fail_stop "the first title is highlighted on return"

# Esc leaves the menu and ends the program.
keys Escape
expect_status "$work/status" 0 "Esc on the menu"
finish
