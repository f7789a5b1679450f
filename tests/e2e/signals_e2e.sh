#!/usr/bin/env bash
# tests/e2e/signals_e2e.sh - the viewer's terminal through signals, resizes, a closed terminal
# and input that is no terminal.
#
# At each screen (contents menu, viewer, Find prompt, message box, help window): SIGINT, SIGTERM
# and SIGHUP end the program by that signal; at the viewer, so does every other signal whose
# default action ends a program (one ignored from the start stays ignored). SIGTSTP gives the
# terminal back until the program is continued (by a job-control shell's fg, and by a plain
# SIGCONT where no shell stops it), after which the screen is painted again; a resize to
# 60 x 20 and back repaints the same screen. Closing the pane ends the program, even with SIGHUP ignored. Standard input that is
# no terminal, and a terminal that cannot place the cursor, are refused with one line. After
# every run the terminal is as before: alternate screen off, no mouse reporting, cursor
# visible, the same stty settings.
#
# Usage: signals_e2e.sh BUILD_DIR [SOURCE_DIR]
set -uo pipefail

source "$(dirname "$0")/tmux_harness.sh"
stub="$build/selfdoc-viewer"
skip_unless_installed tmux
skip_unless_built "$stub" "$build/hostile_documents"
make_work
start_server

# A menu of three sections with printing on (multi-plain): section 1 has 30 lines.
make_hostile_documents "$stub" "$work/docs" >/dev/null
doc="$work/docs/multi-plain"
# No printer: libcups finds no scheduler, so Alt-P says "Printer not ready".
export CUPS_SERVER="$work/no-cups-here" PRINTER= LPDEST=

readonly kMenu='Esc to Quit'
readonly kViewer='Top= 1/30 '
screens=(menu viewer prompt message help)

# The keys from the start to a screen, and the pattern that shows it is there.
marker_of() {
  case $1 in
    menu) echo "$kMenu" ;;
    viewer) echo "$kViewer" ;;
    prompt) echo '^Find : ' ;;
    message) echo 'Printer not ready' ;;
    help) echo 'Quit +- +Q' ;;
  esac
}
goto_screen() {
  local pane=$1 screen=$2
  wait_screen "$pane" "$kMenu" || return 1
  [[ $screen == menu ]] && return 0
  tmx send-keys -t "$pane" Enter
  wait_screen "$pane" "$kViewer" || return 1
  case $screen in
    prompt) tmx send-keys -t "$pane" f ;;
    message) tmx send-keys -t "$pane" M-p ;;
    help) tmx send-keys -t "$pane" '?' ;;
  esac
  wait_screen "$pane" "$(marker_of "$screen")"
}
# The keys that leave a screen and then the program.
leave_from() {
  local pane=$1 screen=$2
  case $screen in
    prompt | message) tmx send-keys -t "$pane" Enter ;;
    help) tmx send-keys -t "$pane" q ;;
  esac
  if [[ $screen != menu ]]; then
    wait_screen "$pane" "$kViewer" 5 || true
    tmx send-keys -t "$pane" q
    wait_screen "$pane" "$kMenu" 5 || true
  fi
  tmx send-keys -t "$pane" Escape
}

run_number=0
new_run() {
  pane="s$((++run_number))"
  dir="$work/run/$pane"
}

pid_in() {
  wait_file "$1/pid" 5 && cat "$1/pid"
}

# --- End signals at every screen.
for screen in "${screens[@]}"; do
  for sig in INT TERM HUP; do
    new_run
    label="SIG$sig at the $screen"
    run_in_pane "$pane" "$dir" "$doc"
    if goto_screen "$pane" "$screen"; then
      kill -s "$sig" "$(pid_in "$dir")"
      check_ended "$pane" "$dir" "$((128 + $(kill -l "$sig")))" "$label"
    else
      fail "$label: the screen did not come"
      screen_of "$pane" >&2
    fi
    close_pane "$pane"
  done
done

# Every other signal whose default action ends the program ends it the same way, the terminal
# given back first: SIGQUIT and the rest of the table by an orderly end, a fault signal (SEGV,
# TRAP, SYS) from its handler, the signal then passed on (to a sanitizer's handler first, in
# that build, which then aborts). SIGKILL cannot be caught.
ending_signals=(QUIT USR1 USR2 ALRM VTALRM PROF XCPU XFSZ PIPE IO STKFLT PWR RTMIN RTMAX
  SEGV TRAP SYS)
for sig in "${ending_signals[@]}"; do
  new_run
  label="SIG$sig at the viewer"
  run_in_pane "$pane" "$dir" "$doc"
  if goto_screen "$pane" viewer; then
    kill -s "$sig" "$(pid_in "$dir")"
    expected=$((128 + $(kill -l "$sig")))
    wait_file "$dir/status" 15
    # A sanitizer reports the signal sent and ends the program its own way: no fault of ours.
    if grep -q 'Sanitizer' "$dir/err"; then
      expected='[0-9]+'
      : >"$dir/err"
    fi
    check_ended "$pane" "$dir" "$expected" "$label"
  else
    fail "$label: the screen did not come"
  fi
  close_pane "$pane"
done

# A signal ignored when the program started stays ignored: the viewer goes on and ends by q.
new_run
label="SIGUSR1 ignored from the start"
run_in_pane "$pane" "$dir" sh -c 'trap "" USR1; exec "$0"' "$doc"
if goto_screen "$pane" viewer; then
  kill -s USR1 "$(pid_in "$dir")"
  sleep 0.3
  tmx send-keys -t "$pane" q
  wait_screen "$pane" "$kMenu" 5 || fail "$label: the viewer did not go on"
  tmx send-keys -t "$pane" Escape
  check_ended "$pane" "$dir" 0 "$label"
else
  fail "$label: the screen did not come"
fi
close_pane "$pane"

# --- Started on a terminal too small: the notice, then the menu once it has grown.
new_run
label="a start on 60 x 20"
run_in_pane "$pane" "$dir" "$doc"
tmx resize-window -t "$pane" -x 60 -y 20
if wait_screen "$pane" 'at least 80 x 24'; then
  tmx resize-window -t "$pane" -x 80 -y 25
  wait_screen "$pane" "$kMenu" || fail "$label: the menu did not come on 80 x 25"
  tmx send-keys -t "$pane" Escape
  check_ended "$pane" "$dir" 0 "$label"
else
  fail "$label: no notice"
  screen_of "$pane" >&2
fi
close_pane "$pane"

# Runs the document to a screen, disturbs it with the command named (given the pane and the
# program's pid) and checks that the same screen is painted again and the program still ends
# normally.
repaint_case() {
  local screen=$1 label=$2 disturb=$3 before pid
  new_run
  run_in_pane "$pane" "$dir" "$doc"
  if goto_screen "$pane" "$screen"; then
    before=$(stable_screen "$pane")
    pid=$(pid_in "$dir")
    "$disturb" "$pane" "$pid" "$label"
    wait_screen "$pane" "$(marker_of "$screen")" || fail "$label: the screen did not come back"
    [[ "$(stable_screen "$pane")" == "$before" ]] || {
      fail "$label: the screen was not painted as before"
      diff <(echo "$before") <(screen_of "$pane") >&2
    }
    leave_from "$pane" "$screen"
    check_ended "$pane" "$dir" 0 "$label"
  else
    fail "$label: the screen did not come"
  fi
  close_pane "$pane"
}

# A resize to 60 x 20 and back: the notice, then the same screen again.
shrink_and_grow() {
  tmx resize-window -t "$1" -x 60 -y 20
  wait_screen "$1" 'at least 80 x 24' || fail "$3: no notice on the smaller terminal"
  tmx resize-window -t "$1" -x 80 -y 25
}

# SIGTSTP then SIGCONT where no shell stops the program (its process group is orphaned): it
# gives the terminal back and takes it again at once.
stop_and_continue() {
  tmx send-keys -t "$1" -l ''  # nothing typed: the program must not depend on a key
  kill -TSTP "$2"
  sleep 0.3
  kill -CONT "$2"
}

for screen in "${screens[@]}"; do
  repaint_case "$screen" "a resize at the $screen" shrink_and_grow
  repaint_case "$screen" "SIGTSTP and SIGCONT at the $screen" stop_and_continue
done

# --- SIGTSTP under a job-control shell: the shell gets a normal terminal back; fg continues.
for screen in "${screens[@]}"; do
  new_run
  label="SIGTSTP and fg at the $screen"
  mkdir -p "$dir"
  open_pane "$pane" "PS1='READY\$ ' bash --norc -i"
  wait_screen "$pane" '^READY\$' || fail "$label: the shell did not start"
  # The shell goes on with a command line when its job stops, so the status is taken after fg.
  tmx send-keys -t "$pane" "stty -a >'$dir/before'; touch '$dir/err'" Enter
  tmx send-keys -t "$pane" "sh -c 'echo \$\$ >$dir/pid; exec \"\$0\"' '$doc'" Enter
  if goto_screen "$pane" "$screen"; then
    before=$(stable_screen "$pane")
    kill -TSTP "$(pid_in "$dir")"
    if wait_screen "$pane" 'Stopped'; then
      tmx send-keys -t "$pane" "stty -a >'$dir/stopped'" Enter
      wait_file "$dir/stopped" 5 || fail "$label: the shell did not take commands while stopped"
      diff <(modes_of "$dir/before") <(modes_of "$dir/stopped") >/dev/null ||
        fail "$label: the stopped program left other modes"
      check_terminal "$pane" "$dir-none" "$label (stopped)"
      tmx send-keys -t "$pane" "fg; echo \$? >'$dir/status'; stty -a >'$dir/after'" Enter
      wait_screen "$pane" "$(marker_of "$screen")" || fail "$label: fg did not bring it back"
      [[ "$(stable_screen "$pane")" == "$before" ]] || fail "$label: the screen was not painted as before"
    else
      fail "$label: the shell did not report the job stopped"
      screen_of "$pane" >&2
    fi
    leave_from "$pane" "$screen"
    check_ended "$pane" "$dir" 0 "$label"
  else
    fail "$label: the screen did not come"
  fi
  close_pane "$pane"
done

# --- The terminal closed: the program ends, also when it ignores SIGHUP (then the terminal's
# end of input must end it), and nothing is left running.
ended_within() {
  local pid=$1 i
  for ((i = 0; i < 60; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}
for variant in plain hup-ignored; do
  for screen in viewer prompt menu; do
    new_run
    label="the pane closed at the $screen ($variant)"
    if [[ $variant == plain ]]; then
      run_in_pane "$pane" "$dir" "$doc"
    else
      run_in_pane "$pane" "$dir" sh -c 'trap "" HUP; exec "$0"' "$doc"
    fi
    if goto_screen "$pane" "$screen"; then
      pid=$(pid_in "$dir")
      tmx kill-pane -t "$pane"
      if ! ended_within "$pid"; then
        ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null)
        fail "$label: still running 3 s later (cpu ticks $ticks)"
        kill -KILL "$pid" 2>/dev/null
      fi
    else
      fail "$label: the screen did not come"
    fi
    close_pane "$pane"
  done
done

# --- Input that is no terminal, with a terminal for output: one line, a non-zero status, the
# terminal untouched. (Output that is no terminal gets the text: reader_e2e.)
for redirect in "stdin:</dev/null" "stdin:pipe"; do
  new_run
  what=${redirect%%:*}
  label="$what not a terminal (${redirect#*:})"
  case $redirect in
    *pipe) run_in_pane "$pane" "$dir" sh -c 'echo q | "$0"' "$doc" ;;
    stdin:*) run_in_pane "$pane" "$dir" sh -c 'exec "$0" </dev/null' "$doc" ;;
  esac
  check_ended "$pane" "$dir" '[1-9][0-9]*' "$label"
  [[ $(wc -l <"$dir/err") -eq 1 ]] || fail "$label: not one line on standard error"
  grep -q "^$(basename "$doc"): standard ${what#std}.*: not a terminal$" "$dir/err" ||
    fail "$label: the message is $(cat "$dir/err")"
  close_pane "$pane"
done

# --- A terminal that cannot place the cursor: refused the same way, before anything is drawn.
new_run
label="TERM=dumb"
run_in_pane "$pane" "$dir" env TERM=dumb "$doc"
check_ended "$pane" "$dir" '[1-9][0-9]*' "$label"
[[ $(wc -l <"$dir/err") -eq 1 ]] || fail "$label: not one line on standard error"
grep -q "^$(basename "$doc"): TERM=dumb: this terminal cannot place the cursor\$" "$dir/err" ||
  fail "$label: the message is $(cat "$dir/err")"
wait_screen "$pane" '^DONE$' 5
[[ "$(screen_of "$pane" | grep -v '^ *$')" == DONE ]] ||
  fail "$label: the terminal was written to: $(screen_of "$pane")"
close_pane "$pane"

finish
