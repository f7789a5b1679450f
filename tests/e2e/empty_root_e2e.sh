#!/usr/bin/env bash
# tests/e2e/empty_root_e2e.sh - a document needs nothing but itself: it runs in a root folder
# that holds only the document (no C library, no locale files, no terminfo, no /proc, no /dev),
# in tmux, and shows its first screen, scrolls and ends with exit status 0. A contents menu there
# shows its frames, backdrop and arrows as the glyphs they are, not as "?": for the x86-64 stub
# and, under qemu-aarch64-static copied into the root, for the aarch64 one (its C library would
# look for locale files there and find none).
#
# The root is entered with chroot, or with unshare where chroot is not allowed. Usage:
# empty_root_e2e.sh BUILD_DIR [SOURCE_DIR]. Exits 77 (skipped) when neither can be used, or
# without the stub or tmux; the aarch64 part is left out without its stub or the emulator.
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
tool="$build/selfdoc"
stub="$build/selfdoc-viewer"
skip_unless_built "$tool" "$stub"
skip_unless_installed tmux
# A sanitizer build's selfdoc-viewer is dynamic: it cannot run alone; its static one has
# another name.
file "$stub" | grep -q 'statically linked' || stub="$build/selfdoc-viewer-static"
[[ -x "$stub" ]] && file "$stub" | grep -q 'statically linked' || skip "no static stub in $build"
make_work

for i in $(seq 1 60); do echo "Line $i of the lonely text"; done >"$work/text.txt"
root="$work/root"
mkdir "$root"
"$tool" build --stub "$stub" -o "$root/doc" "$work/text.txt"
[[ "$(ls -A "$root")" == doc ]] || fail_stop "the root holds more than the document"

# How to enter the root: the first way that runs the document there. Run with its output to a
# file it writes its text (or, refusing a non-terminal, a message): either shows it ran.
probe() {
  "$@" /doc <"$work/text.txt" >"$work/probe.out" 2>&1
  local status=$?
  [[ $status -eq 0 || $status -eq 25 ]] && grep -q -e 'Line 1 of the lonely text' -e 'terminal' "$work/probe.out"
}
enter=()
if probe chroot "$root"; then
  enter=(chroot "$root")
elif [[ -n $(command -v unshare) ]] && probe unshare -r --root="$root"; then
  enter=(unshare -r --root="$root")
else
  skip "neither chroot nor unshare can enter a root folder here"
fi
printf -v entry '%q ' "${enter[@]}"

# No terminfo anywhere: none in the root, and nothing in the environment points elsewhere.
start_server
open_pane_with_status e2e "$work/status" "env -i TERM=xterm-256color sh -c '$entry /doc'" -c "$work"

wait_screen e2e 'Top= 1/60' 20 || fail_stop "the first screen did not appear"
[[ "$(row_of e2e 1)" == "Line 1 of the lonely text"* ]] || fail "row 1 is not line 1"
[[ "$(row_of e2e 24)" == "Line 24 of the lonely text"* ]] || fail "row 24 is not line 24"
# The colours of the built-in description: the text stands on blue.
colour_screen_of e2e | sed -n 1p | grep -Eq '(\[|;)(44|48;5;4)(;|m)' ||
  fail "the text is not drawn on blue"
tmx send-keys -t e2e NPage
wait_screen e2e 'Top= 25/60' || fail "PgDn did not move to line 25"
[[ "$(row_of e2e 1)" == "Line 25 of the lonely text"* ]] || fail "after PgDn row 1 is not line 25"
tmx send-keys -t e2e q
expect_status "$work/status" 0 "the viewer after Q" 10

# The glyphs: a contents menu in a root of its own, entered the same way. Its title bar is a
# double frame, the backdrop byte 176 and the pick list's box a single frame; the viewer's status
# line has the arrows up and down.
printf 'Alpha line 1\n' >"$work/Alpha.txt"
printf 'Bravo line 1\n' >"$work/Bravo.txt"
glyphs() { # LABEL STUB [EMULATOR]
  local label=$1 glyph_stub=$2 emulator=${3:-} glyph_root="$work/root-$1" run_doc=/doc
  mkdir "$glyph_root"
  "$tool" build --stub "$glyph_stub" --title "Glyphs" -o "$glyph_root/doc" "$work/Alpha.txt" \
    "$work/Bravo.txt"
  if [[ -n $emulator ]]; then
    cp "$emulator" "$glyph_root/emulator"
    run_doc="/emulator /doc"
  fi
  local glyph_entry=${entry//"$root"/"$glyph_root"}
  close_pane e2e
  rm -f "$work/status"
  tmx new-session -d -s e2e -x 80 -y 25 -c "$work" \
    "env -i TERM=xterm-256color sh -c '$glyph_entry $run_doc; echo \$? >\"$work/status\"; sleep 60'"
  wait_screen e2e 'Alpha' 30 || { fail "$label: the contents menu did not appear"; return; }
  [[ "$(row_of e2e 1)" == "╔$(printf '═%.0s' $(seq 78))╗" ]] ||
    fail "$label: row 1 is not the title bar's double frame: $(row_of e2e 1)"
  [[ "$(row_of e2e 4)" == "░░░░"* ]] || fail "$label: row 4 is not the backdrop: $(row_of e2e 4)"
  screen_of e2e | grep -q '┌─' || fail "$label: the pick list has no single frame"
  screen_of e2e | grep -q '?' && fail "$label: a glyph is shown as ?"
  tmx send-keys -t e2e Enter
  wait_screen e2e 'Top= 1/1' 20 || { fail "$label: the section did not open"; return; }
  [[ "$(row_of e2e 25)" == *"↑ ↓"* ]] || fail "$label: no arrows on the status line: $(row_of e2e 25)"
  tmx send-keys -t e2e q
  wait_screen e2e 'Alpha' 10 || fail "$label: Q did not go back to the menu"
  tmx send-keys -t e2e Escape
  expect_status "$work/status" 0 "$label: the menu after Esc" 10
}
glyphs x86-64 "$stub"
arm_stub="$build/selfdoc-viewer-aarch64"
qemu=$(command -v qemu-aarch64-static || true)
if [[ -x "$arm_stub" && -n $qemu ]]; then
  glyphs aarch64 "$arm_stub" "$qemu"
else
  echo "$name: the aarch64 part is left out: no aarch64 stub or qemu-aarch64-static" >&2
fi
finish
