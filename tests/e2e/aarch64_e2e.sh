#!/usr/bin/env bash
# tests/e2e/aarch64_e2e.sh - documents built for linux-aarch64, run under qemu-user in tmux
# (80 x 25): the first screen, a scroll, a find, print to disk, the contents menu, and the
# self-check's warning for a damaged file, each ending with exit status 0.
#
# Usage: aarch64_e2e.sh BUILD_DIR [SOURCE_DIR]. Exits 77 (skipped) without the aarch64 stub,
# qemu-aarch64-static or tmux.
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
tool="$build/selfdoc"
stub="$build/selfdoc-viewer-aarch64"
skip_unless_built "$tool" "$stub"
skip_unless_installed tmux qemu-aarch64-static
qemu=$(command -v qemu-aarch64-static)
make_work

cd "$work"
for i in $(seq 1 100); do
  if [[ $i -eq 60 ]]; then echo "Line 60 holds the NeedLe to find"; else echo "Line $i of the arm text"; fi
done >text.txt
"$tool" build --target linux-aarch64 --print on -o doc text.txt
file doc | grep -q 'aarch64' || fail_stop "the document is not an aarch64 program"
printf 'Alpha line 1\n' >A.txt
printf 'Bravo line 1\nBravo line 2\n' >B.txt
"$tool" build --target linux-aarch64 -o menu --title "Arm menu" A.txt B.txt

# Runs a document under the emulator in a fresh pane; its exit status lands in DOC.status.
run() {
  close_pane e2e
  open_pane_with_status e2e "$work/$1.status" "'$qemu' ./$1" -c "$work"
}
ended() { expect_status "$work/$1.status" 0 "$1"; }

start_server

# The first screen, a scroll and a find.
run doc
wait_screen e2e 'Top= 1/100' 30 || fail_stop "the first screen did not appear"
[[ "$(row_of e2e 1)" == "Line 1 of the arm text"* ]] || fail "row 1 is not line 1"
[[ "$(row_of e2e 24)" == "Line 24 of the arm text"* ]] || fail "row 24 is not line 24"
tmx send-keys -t e2e NPage
wait_screen e2e 'Top= 25/100' || fail "PgDn did not move to line 25"
[[ "$(row_of e2e 1)" == "Line 25 of the arm text"* ]] || fail "after PgDn row 1 is not line 25"
tmx send-keys -t e2e f
wait_screen e2e '^Find : ' || fail "the Find prompt did not appear"
tmx send-keys -t e2e -l needle
tmx send-keys -t e2e Enter
wait_screen e2e 'Top= 60/100' || fail "Find did not bring line 60 to the top"

# Print to disk: every line with CR LF.
tmx send-keys -t e2e M-d
wait_screen e2e 'Filename :' || fail "no file name prompt"
tmx send-keys -t e2e "saved.txt" Enter
wait_gone e2e 'Filename :' || fail "the prompt stayed"
wait_file "$work/saved.txt" 10 || true
cmp -s saved.txt <(sed 's/$/\r/' text.txt) || fail "print to disk wrote other bytes"
tmx send-keys -t e2e q
ended doc

# The contents menu: the second section, back, and out.
run menu
wait_screen e2e 'Enter to Choose.  Esc to Quit.' 30 || fail_stop "the contents menu did not appear"
screen_of e2e | grep -q 'Arm menu' || fail "the menu lacks its title"
tmx send-keys -t e2e Down Enter
wait_screen e2e '^Bravo line 2' || fail "the second section was not shown"
tmx send-keys -t e2e q
wait_screen e2e 'Enter to Choose.' || fail "the menu did not come back"
tmx send-keys -t e2e Escape
ended menu

# A damaged file: one byte of the text changed, so the stored checksum no longer holds.
cp doc damaged
size=$(stat -c %s damaged)
printf 'X' | dd of=damaged bs=1 seek=$((size - 8)) conv=notrunc status=none
run damaged
wait_screen e2e 'has failed the self-verification test' 30 ||
  fail "the self-check's warning was not shown"
tmx send-keys -t e2e Enter
ended damaged

finish
