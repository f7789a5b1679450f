#!/usr/bin/env bash
# tests/e2e/terminal_e2e.sh - the terminal backend in a real terminal: a private tmux server runs
# an interactive shell, the shell runs build/kit_demo, and the pane is read back.
#
# Checks the glyphs and colours drawn, the notice on a small terminal, keys and mouse reports as
# tmux sends them, and that the terminal is back in its normal state (modes, mouse reporting,
# cursor, alternate screen) after a key ends the program, after SIGTERM, Ctrl-C, a crash, and
# across Ctrl-Z and fg. Usage: terminal_e2e.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
demo=$build/kit_demo
skip_unless_built "$demo"
skip_unless_installed tmux
make_work

# Polls a condition for up to 20 seconds: the machine may be slow, nothing is timed.
wait_for() { wait_until 20 eval "$1" || fail_stop "timed out waiting for: $2"; }

flags() { tmx display -p -t e2e '#{alternate_on} #{mouse_any_flag} #{cursor_flag}'; }
pane() { screen_of e2e; }
run() {
  type_text e2e "$1"
  send_keys e2e Enter
}
repeat() {
  local s="" i
  for ((i = 0; i < $2; i++)); do s+=$1; done
  printf '%s' "$s"
}

# The foreground and background SGR numbers in force where text begins on the last row of a
# capture with escapes (-e), which carries the colours on from row to row: colours 0 to 7 come
# as 30-37 / 40-47, the bright ones as 90-97 / 100-107.
colors_at() {
  local rows_before=$1 line=$2 text=$3 before fg=default bg=default c i
  local -a parts
  before=${line%%"$text"*}
  [[ "$before" != "$line" ]] || { echo "missing"; return; }
  before=$rows_before$before
  while [[ $before =~ $'\e'\[([0-9\;]*)m ]]; do
    before=${before#*"${BASH_REMATCH[0]}"}
    IFS=';' read -ra parts <<<"${BASH_REMATCH[1]:-0}"
    for ((i = 0; i < ${#parts[@]}; i++)); do
      c=${parts[i]}
      case $c in
        0 | '') fg=default bg=default ;;
        3[0-7] | 9[0-7]) fg=$c ;;
        4[0-7] | 10[0-7]) bg=$c ;;
        39) fg=default ;;
        49) bg=default ;;
        38 | 48)
          if [[ ${parts[i + 1]:-} == 5 ]]; then
            [[ $c == 38 ]] && fg="38;5;${parts[i + 2]}" || bg="48;5;${parts[i + 2]}"
            i=$((i + 2))
          fi
          ;;
      esac
    done
  done
  echo "$fg $bg"
}

expect_color() {
  local line_no=$1 text=$2 expected=$3 capture line got
  capture=$(colour_screen_of e2e)
  line=$(sed -n "${line_no}p" <<<"$capture")
  got=$(colors_at "$(head -n $((line_no - 1)) <<<"$capture" | tr -d '\n')" "$line" "$text")
  [[ "$got" == "$expected" ]] || fail_stop "colours of \"$text\" on row $line_no: got '$got', want '$expected'"
}

expect_row() {
  local got
  got=$(row_of e2e "$1")
  [[ "$got" == "$2"* ]] || fail_stop "row $1 is '$got', want it to begin '$2'"
}

# The terminal as the shell had it: normal screen, no mouse reporting, cursor shown, the same
# modes as before the program ran.
expect_normal() {
  local what=$1 stty_file=$2
  wait_for "[[ -s '$stty_file' ]]" "the shell to run after $what"
  [[ "$(flags)" == "0 0 1" ]] ||
    fail_stop "after $what: alternate screen, mouse, cursor are '$(flags)', want '0 0 1'"
  diff "$work/stty.before" "$stty_file" >/dev/null ||
    fail_stop "after $what the terminal modes differ: $(diff "$work/stty.before" "$stty_file")"
}

demo_running() {
  [[ "$(tmx display -p -t e2e '#{alternate_on} #{mouse_any_flag}')" == "1 1" ]] &&
    pane | grep -q 'Press a key'
}

# --- Standard input that is not a terminal is refused at once, with a clear message.
set +e
message=$("$demo" </dev/null 2>&1 >/dev/null)
status=$?
set -e
[[ $status -ne 0 ]] || fail_stop "kit_demo with no terminal exited 0"
# The program names itself as it was run.
[[ "$message" == "kit_demo: standard input: not a terminal" ]] ||
  fail_stop "no-terminal message: '$message'"

# A clean shell in an 80 x 25-plus terminal, without a locale: the backend must fall back to a
# UTF-8 one by itself.
start_server
tmx new-session -d -s e2e -x 100 -y 30 \
  "env -i PATH=/usr/bin:/bin HOME='$work' TERM=xterm-256color PS1='ready\$ ' bash --norc --noprofile -i"
wait_for "pane | grep -q 'ready\\$'" "the shell prompt"
run "stty -a > '$work/stty.before'"
wait_for "[[ -s '$work/stty.before' ]]" "stty before"

# --- The screen: glyphs and colours.
run "'$demo' '$work/keys.log'; echo \"status=\$?\" > '$work/status.keys'; stty -a > '$work/stty.keys'"
wait_for demo_running "kit_demo to draw"
[[ "$(tmx display -p -t e2e '#{cursor_flag}')" == 0 ]] || fail_stop "the cursor is not hidden"

expect_row 1 "Kit demo"
expect_row 3 "  ╔$(repeat ═ 34)╗   ┌$(repeat ─ 34)┐"
expect_row 4 "  ║ Double frame, yellow on blue     ║   │ Single frame, green on black     │"
expect_row 6 "  ║ Red band"
expect_row 9 "  ╚$(repeat ═ 34)╝   └$(repeat ─ 34)┘"
expect_row 12 "    ☺☻♥♦♣♠►◄↕↑↓→←▲▼⌂"
expect_row 13 "    │ │"
expect_row 14 "    ░▒▓█ éüßπ£√"
expect_row 15 "    Black on light grey"
expect_row 25 "$(repeat ' ' 34)Press a key"

expect_color 1 "Kit demo" "97 44"                      # white (15) on blue (1)
expect_color 4 "Double frame" "93 44"                  # yellow (14) on blue
expect_color 6 "Red band" "97 41"                      # white on red (4)
expect_color 4 "Single frame" "92 40"                  # light green (10) on black
expect_color 14 "░" "91 40"                            # light red (12) on black
expect_color 15 "Black on light grey" "30 47"          # black on light grey (7)
expect_color 25 "Press a key" "30 46"                  # black on cyan (3)

# --- Too small a terminal shows a notice; growing again repaints from the cells.
tmx resize-window -t e2e -x 60 -y 20
wait_for "pane | grep -q 'at least 80 x 24'" "the size notice"
tmx resize-window -t e2e -x 100 -y 30
wait_for "pane | grep -q 'Press a key'" "the repaint after the resize"
expect_row 3 "  ╔$(repeat ═ 34)╗   ┌$(repeat ─ 34)┐"
expect_row 12 "    ☺☻♥♦♣♠►◄↕↑↓→←▲▼⌂"

# --- Keys as tmux sends them for xterm-256color, other terminals' forms sent as raw bytes, and
# mouse reports (SGR 1006). Each group is sent once the program has logged the codes of the one
# before: Esc must come alone, and a key read together with mouse reports is taken before them
# (the keyboard comes first), so q must not meet the last motion.
keys_logged() { [[ $(wc -l <"$work/keys.log") -ge $1 ]]; }
send_then_wait() {
  local codes=$1
  shift
  tmx send-keys -t e2e "$@"
  wait_until 20 keys_logged "$codes" || true  # a code missing shows in the comparison below
}
send_then_wait 20 Home End PPage NPage Up Down Left Right F1 F10 F11 F12 IC DC C-Left M-p M-d \
  Enter BSpace Tab
send_then_wait 21 Escape  # alone: decided after the escape delay, not joined to what follows
send_then_wait 26 -l $'\e[[A\e[7~\e[8~\e[11~\eOH'
send_then_wait 30 -l $'\e[<0;10;5M\e[<0;10;5m\e[<2;10;5M\e[<2;10;5m\e[<64;10;5M\e[<65;10;5M'
send_then_wait 34 -l $'\e[<35;40;12M\e[<35;40;13M\e[<35;40;15M\e[<35;40;14M\e[<35;37;14M'
send_then_wait 35 -l $'\e[<35;38;14M\e[<35;42;14M'
tmx send-keys -t e2e q
expect_normal "a key ended it" "$work/stty.keys"
[[ "$(cat "$work/status.keys")" == "status=0" ]] || fail_stop "exit after q: $(cat "$work/status.keys")"
expected_keys=(199 207 201 209 200 208 203 205 187 196 139 140 210 211 243 153 160 13 8 9
  27 187 199 207 187 199 133 132 128 129 129 129 128 130 131 113)
mapfile -t got_keys <"$work/keys.log"
[[ "${got_keys[*]}" == "${expected_keys[*]}" ]] ||
  fail_stop "key codes: got '${got_keys[*]}', want '${expected_keys[*]}'"

# --- SIGTERM ends it with the terminal restored.
run "sh -c 'echo \$\$ > \"$work/pid\"; exec \"$demo\"'; echo \"status=\$?\" > '$work/status.term'; stty -a > '$work/stty.term'"
wait_for demo_running "kit_demo to draw (SIGTERM)"
kill -TERM "$(cat "$work/pid")"
expect_normal "SIGTERM" "$work/stty.term"
[[ "$(cat "$work/status.term")" == "status=143" ]] || fail_stop "after SIGTERM: $(cat "$work/status.term")"

# --- Ctrl-C (SIGINT from the terminal) ends it cleanly. The program dies of the signal, as the
# shell expects, so the shell drops the rest of the command line: the status is asked after.
run "'$demo'"
wait_for demo_running "kit_demo to draw (Ctrl-C)"
tmx send-keys -t e2e C-c
wait_for "[[ \"\$(flags)\" == '0 0 1' ]]" "the terminal back after Ctrl-C"
run "echo \"status=\$?\" > '$work/status.int'; stty -a > '$work/stty.int'"
expect_normal "Ctrl-C" "$work/stty.int"
[[ "$(cat "$work/status.int")" == "status=130" ]] || fail_stop "after Ctrl-C: $(cat "$work/status.int")"

# --- A crash (SIGABRT) still gives the terminal back.
run "'$demo' --abort 2>/dev/null; echo \"status=\$?\" > '$work/status.abort'; stty -a > '$work/stty.abort'"
wait_for demo_running "kit_demo to draw (crash)"
tmx send-keys -t e2e x
expect_normal "a crash" "$work/stty.abort"
[[ "$(cat "$work/status.abort")" == "status=134" ]] || fail_stop "after abort: $(cat "$work/status.abort")"

# --- Ctrl-Z gives the terminal back to the shell; fg takes it again and repaints.
# (A stopped job lets the shell go on with its command line, so the status is asked after fg.)
run "'$demo'"
wait_for demo_running "kit_demo to draw (Ctrl-Z)"
tmx send-keys -t e2e C-z
wait_for "pane | grep -q Stopped" "the shell to report the stop"
run "stty -a > '$work/stty.stopped'"
expect_normal "Ctrl-Z" "$work/stty.stopped"
run "fg"
wait_for demo_running "the repaint after fg"
expect_row 12 "    ☺☻♥♦♣♠►◄↕↑↓→←▲▼⌂"
expect_color 6 "Red band" "97 41"
tmx send-keys -t e2e x
wait_for "[[ \"\$(flags)\" == '0 0 1' ]]" "the terminal back after fg and a key"
run "echo \"status=\$?\" > '$work/status.stop'; stty -a > '$work/stty.stop'"
expect_normal "fg and a key" "$work/stty.stop"
[[ "$(cat "$work/status.stop")" == "status=0" ]] || fail_stop "after fg and a key: $(cat "$work/status.stop")"

finish
