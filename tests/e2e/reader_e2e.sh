#!/usr/bin/env bash
# tests/e2e/reader_e2e.sh - a built document as a reader uses it outside the screen: its text in a
# pipe and in a file, the options and their refusals, the program named as it was run; in a real
# terminal (tmux, 80 x 25) the pager keys, the prompts left with Esc, and the screen that
# selfdoc preview makes of the same keys.
#
# Usage: reader_e2e.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
tool="$build/selfdoc"
stub="$build/selfdoc-viewer"
skip_unless_built "$tool" "$stub"
make_work

# One section of 100 numbered lines, with a word to find on line 60 and an accented word on
# line 2; and a document of two sections.
text="$work/text.txt"
for i in $(seq 1 100); do
  case $i in
    2) echo "Line 2 at the Café" ;;
    60) echo "Line 60 holds the NeedLe to find" ;;
    *) echo "Line $i of the reader's text" ;;
  esac
done >"$text"
mkdir -p "$work/bin"
doc="$work/bin/manual"
"$tool" build --stub "$stub" -o "$doc" "$text" >/dev/null
printf 'First line\nSecond line\n' >"$work/a.txt"
printf 'Only line of B\n' >"$work/b.txt"
menu="$work/bin/handbook"
"$tool" build --stub "$stub" -o "$menu" --title "The Handbook" "Part A=$work/a.txt" \
  "Part B=$work/b.txt" >/dev/null

# Runs the command line, keeping its standard output, standard error and status.
run() {
  set +e
  "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  set -e
}
expect_status() { [[ $status -eq $1 ]] || fail "$2: exit status $status, expected $1 ($(cat "$work/err"))"; }

# --- Output into a pipe and into a file: the text, UTF-8 and LF, exit status 0.
set +e
"$doc" </dev/null 2>"$work/err" | cat >"$work/piped"
statuses=("${PIPESTATUS[@]}")
set -e
[[ ${statuses[0]} -eq 0 ]] || fail "piped: exit status ${statuses[0]}"
[[ ! -s "$work/err" ]] || fail "piped: standard error holds $(cat "$work/err")"
cmp -s "$text" "$work/piped" || fail "piped: the text is not the document's ($(diff "$text" "$work/piped" | head -5))"
run "$doc"
expect_status 0 "into a file"
cmp -s "$text" "$work/out" || fail "into a file: the text is not the document's"
grep -c $'\r' "$work/out" >/dev/null && fail "into a file: the text holds carriage returns"
# grep reads to the end (no -q), so the document is never cut off by a reader that has left.
"$doc" | grep -c '^Line 60 holds the NeedLe to find$' >"$work/count" ||
  fail "grep on the pipe finds nothing"

run "$menu"
expect_status 0 "menu document"
printf 'Part A\n======\nFirst line\nSecond line\n\nPart B\n======\nOnly line of B\n' >"$work/want"
cmp -s "$work/want" "$work/out" || fail "menu document: $(diff "$work/want" "$work/out")"
run "$menu" --section 2
expect_status 0 "--section 2"
[[ "$(cat "$work/out")" == "Only line of B" ]] || fail "--section 2 wrote $(cat "$work/out")"
run "$menu" --text --section=1
expect_status 0 "--text --section=1"
[[ "$(cat "$work/out")" == $'First line\nSecond line' ]] || fail "--section=1 wrote $(cat "$work/out")"

# --- The options and their refusals, named as the program was run.
run "$menu" --help
expect_status 0 "--help"
for wanted in 'Usage: handbook \[--text\] \[--section N\] \[-h\|--help\] \[--version\]' \
  'Document: The Handbook' '^ +1  Part A$' '^ +2  Part B$' '--text' '--version' 'b, Space' \
  '^Exit status: 0 done; 2 '; do
  grep -Eq -- "$wanted" "$work/out" || fail "--help lacks $wanted"
done
# -h is --help.
cp "$work/out" "$work/help-long"
run "$menu" -h
expect_status 0 "-h"
cmp -s "$work/out" "$work/help-long" || fail "-h does not write what --help writes"
run "$doc" --version
expect_status 0 "--version"
[[ "$(cat "$work/out")" =~ ^manual:\ selfdoc\ viewer\ [0-9]+\.[0-9]+\.[0-9]+,\ target\ linux-[a-z0-9_]+$ ]] ||
  fail "--version wrote $(cat "$work/out")"
ln -s "$doc" "$work/bin/guide-link"
while IFS='|' read -r args message; do
  read -ra argv <<<"$args"
  run "$work/bin/guide-link" "${argv[@]}"
  expect_status 2 "$args"
  [[ ! -s "$work/out" ]] || fail "$args: standard output holds $(head -c 200 "$work/out")"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "$args: not one line on standard error"
  [[ "$(cat "$work/err")" == "guide-link: $message" ]] || fail "$args: the message is $(cat "$work/err")"
done <<'CASES'
--bogus|unknown argument '--bogus' (guide-link --help lists the options)
notes.txt|unknown argument 'notes.txt' (guide-link --help lists the options)
--section|--section needs a section number
--section x|--section 'x': not a section number (1, 2, ...)
--section 2|--section 2: the document has one section only
CASES

# --- A damaged document writes no text: a message, and a status that is not 0.
cp "$doc" "$work/bin/damaged"
# A byte of the document, not of the program's headers: a static stub whose load headers are
# damaged cannot start at all, so its self-check would never run.
printf '\x55' | dd of="$work/bin/damaged" bs=1 seek=$(($(stat -c %s "$doc") - 8)) conv=notrunc \
  status=none
run "$work/bin/damaged"
expect_status 202 "damaged"
[[ ! -s "$work/out" ]] || fail "damaged: it wrote text"
grep -q '^damaged: .*has failed the self-verification test' "$work/err" ||
  fail "damaged: the message is $(cat "$work/err")"

# --- In a real terminal: the pager keys and the prompts left with Esc.
if command -v tmux >/dev/null 2>&1; then
  on_failure() { show_screen r; }
  start_server
  run_in_pane r "$work/run" "$doc"
  wait_screen r 'Top= 1/100' || fail_stop "the viewer did not come up"
  step() {  # keys (tmux send-keys words), then the counter expected
    local counter=$1
    shift
    tmx send-keys -t r "$@"
    wait_screen r "Top= $counter/100" || fail "after $*: the counter is not $counter/100"
  }
  step 25 Space
  step 49 Space
  step 25 b
  step 26 j
  step 27 j
  step 26 k
  # "/" opens Find; Esc leaves it with the view where it was.
  tmx send-keys -t r /
  wait_screen r '^Find : ' || fail "/ did not open the Find prompt"
  tmx send-keys -t r -l xyz
  tmx send-keys -t r Escape
  wait_gone r '^Find : ' || fail "Esc did not leave the Find prompt"
  row_of r 25 | grep -q 'Top= 26/100' || fail "Esc on Find moved the view: $(row_of r 25)"
  # Go to line shows all ten digits of a long number while it is typed.
  tmx send-keys -t r g
  wait_screen r '^Line # ' || fail "g did not open the Go to line prompt"
  tmx send-keys -t r -l 1234567890
  wait_screen r '^Line # 1234567890' || fail "the number typed is not shown whole: $(row_of r 25)"
  tmx send-keys -t r Escape
  wait_gone r '^Line # ' || fail "Esc did not leave the Go to line prompt"
  row_of r 25 | grep -q 'Top= 26/100' || fail "Esc on Go to line moved the view"
  tmx send-keys -t r q
  check_ended r "$work/run" 0 "the pager keys"

  # --- --section on a terminal opens the section; leaving it brings the menu on its title.
  run_in_pane m "$work/run-m" "$menu" --section 2
  wait_screen m '^Only line of B' || fail "--section 2 did not open section 2"
  tmx send-keys -t m q
  wait_screen m 'Esc to Quit' || fail "leaving section 2 did not bring the contents menu"
  screen_of m | grep -q $'\u25ba  Part B' || fail "the menu is not on Part B: $(screen_of m)"
  tmx send-keys -t m Escape
  check_ended m "$work/run-m" 0 "--section on a terminal"

  # --- A terminal for output but none for input: refused, in one line, as before.
  run_in_pane i "$work/run-i" sh -c 'exec "$0" </dev/null' "$doc"
  check_ended i "$work/run-i" '[1-9][0-9]*' "standard input not a terminal"
  [[ "$(cat "$work/run-i/err")" == "manual: standard input: not a terminal" ]] ||
    fail "standard input not a terminal: the message is $(cat "$work/run-i/err")"

  # --- preview's text is the screen the terminal shows for the same keys.
  keys=(Down NPage f n e e d l e Enter)
  script="Down PgDn f needle Enter"
  run_in_pane p "$work/run-p" "$doc"
  wait_screen p 'Top= 1/100' || fail_stop "the viewer did not come up for the preview check"
  tmx send-keys -t p "${keys[@]}"
  wait_screen p 'Top= 60/100' || fail "the keys did not find line 60"
  stable_screen p >"$work/tmux-screen"
  "$tool" preview "$doc" --keys "$script" --screen 10 >"$work/preview-screen" ||
    fail "selfdoc preview failed"
  expect_same_file "$work/tmux-screen" "$work/preview-screen" "preview differs from the terminal"
  tmx send-keys -t p q
  check_ended p "$work/run-p" 0 "the preview check"
else
  echo "$name: the terminal part needs tmux (scripts/install-deps.sh)" >&2
fi

finish
