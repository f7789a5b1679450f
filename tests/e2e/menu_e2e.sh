#!/usr/bin/env bash
# tests/e2e/menu_e2e.sh - a multi-section document in a real terminal: the contents menu, one
# section chosen, read and left, then Esc on the menu and exit status 0.
#
# Runs in a tmux server of its own (80 x 25), which the trap always takes down.
# Arguments: BUILD_DIR [SOURCE_DIR].
set -euo pipefail

build=$(cd "${1:?usage: menu_e2e.sh BUILD_DIR [SOURCE_DIR]}" && pwd)
selfdoc="$build/selfdoc"
if [[ ! -x "$selfdoc" ]]; then
  echo "menu_e2e: SKIPPED: the authoring tool $selfdoc is not built, so no document can be made"
  exit 0
fi
if ! command -v tmux >/dev/null 2>&1; then
  echo "menu_e2e: tmux is needed for this test" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/selfdoc-menu-e2e.XXXXXX")
socket="selfdoc-menu-e2e-$$"
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  echo "menu_e2e: FAILED: $*" >&2
  echo "--- the screen:" >&2
  tmux -L "$socket" capture-pane -p -t e2e >&2 2>/dev/null || true
  exit 1
}

# Waits until the screen shows the text (a fixed string); gives up after about 20 seconds.
wait_for() {
  local text=$1
  for _ in $(seq 1 200); do
    if tmux -L "$socket" capture-pane -p -t e2e 2>/dev/null | grep -qF -- "$text"; then
      return 0
    fi
    sleep 0.1
  done
  fail "the screen never showed \"$text\""
}

# Waits until the screen no longer shows the text.
wait_gone() {
  local text=$1
  for _ in $(seq 1 200); do
    if ! tmux -L "$socket" capture-pane -p -t e2e 2>/dev/null | grep -qF -- "$text"; then
      return 0
    fi
    sleep 0.1
  done
  fail "the screen still shows \"$text\""
}

keys() { tmux -L "$socket" send-keys -t e2e "$@"; }

cd "$work"
printf 'Alpha line 1\nAlpha line 2\n' >A.txt
printf 'Bravo line 1\nBravo line 2\nBravo line 3\n' >B.txt
printf 'Charlie line 1\n' >C.txt
"$selfdoc" build -o "$work/menu-doc" --title "Menu end-to-end" A.txt B.txt C.txt ||
  fail "selfdoc build could not make the document"

tmux -L "$socket" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
  "env TERM=xterm-256color LC_ALL=C.UTF-8 '$work/menu-doc'; echo \$? >'$work/status'"

# The contents menu: the title bar and the hint line.
wait_for "Menu end-to-end"
wait_for "Enter to Choose.  Esc to Quit."

# The second section, read and left.
keys Down
keys Enter
wait_for "Bravo line 1"
wait_for "Bravo line 3"
wait_gone "Enter to Choose."
keys q
wait_for "Enter to Choose.  Esc to Quit."
wait_gone "Bravo line 1"
# The menu comes back with the section just read still highlighted: the marker on the second
# title row (row 9), none on the first.
screen=$(tmux -L "$socket" capture-pane -p -t e2e)
sed -n 9p <<<"$screen" | grep -qF "►" || fail "the second title is not highlighted on return"
sed -n 8p <<<"$screen" | grep -qF "►" && fail "the first title is highlighted on return"

# Esc leaves the menu and ends the program.
keys Escape
for _ in $(seq 1 200); do
  [[ -s "$work/status" ]] && break
  sleep 0.1
done
[[ -s "$work/status" ]] || fail "the program did not end after Esc on the menu"
status=$(cat "$work/status")
[[ "$status" == 0 ]] || fail "the program ended with exit status $status, not 0"
echo "menu_e2e: passed"
