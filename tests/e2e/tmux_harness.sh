# tests/e2e/tmux_harness.sh - shared by the hardening scripts: a private tmux server, panes that
# run a program under a shell which records the terminal's modes before and after it, and the
# checks that the terminal was given back as it was.
#
# Source it after setting name (the script's name, for messages); set work (a scratch folder)
# before the trap runs harness_cleanup. A script may define on_failure, which then runs after the
# message of every failure (to show a screen or a log).

socket="selfdoc-$name-$$"
tmx() { tmux -L "$socket" "$@"; }
failures=0

# Exit status 77 tells CTest the script could not run: it shows as skipped, never as passed.
skip() {
  echo "$name: skipped: $*" >&2
  exit 77
}
skip_unless_built() {
  local program
  for program; do [[ -x "$program" ]] || skip "$program is not built"; done
}
skip_unless_installed() {
  local command
  for command; do
    command -v "$command" >/dev/null 2>&1 || skip "$command is not installed (scripts/install-deps.sh)"
  done
}

harness_cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$work" 2>/dev/null || true
}

# The private server, with no status line so that a pane has all its rows.
start_server() {
  tmx -f /dev/null start-server \; set-option -g status off \; set-option -g exit-empty off
}

screen_of() { tmx capture-pane -p -t "$1" 2>/dev/null; }
row_of() { screen_of "$1" | sed -n "${2}p"; }
show_screen() {
  echo "--- screen:" >&2
  screen_of "$1" >&2 || true
}

# Runs the command (with arguments) every 50 ms until it succeeds; about `seconds` at most.
wait_until() {
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 20; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
screen_has() { screen_of "$1" | grep -Eq -- "$2"; }
screen_lacks() { ! screen_has "$@"; }
# Waits until the pane's screen matches the pattern (grep -E), or no longer matches it.
wait_screen() { wait_until "${3:-10}" screen_has "$1" "$2"; }
wait_gone() { wait_until "${3:-10}" screen_lacks "$1" "$2"; }
wait_file() { wait_until "${2:-10}" test -s "$1"; }

# A new 80 x 25 session named pane that runs the shell command line with TERM=xterm-256color;
# further new-session options may follow.
open_pane() {
  local pane=$1 command=$2
  shift 2
  tmx new-session -d -s "$pane" -x 80 -y 25 "$@" "env TERM=xterm-256color $command"
}

# Runs program (with arguments) in a new 80 x 25 session named pane; the shell around it writes
# DIR/before and DIR/after (stty -a), DIR/err (the program's standard error), DIR/pid and
# DIR/status, then shows DONE. The program replaces a shell of its own, so DIR/pid is its pid.
run_in_pane() {
  local pane=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  local quoted
  printf -v quoted '%q ' "$@"
  cat >"$dir/run.sh" <<SCRIPT
stty -a >'$dir/before'
sh -c 'echo \$\$ >"\$0"; err=\$1; shift; exec "\$@" 2>"\$err"' '$dir/pid' '$dir/err' $quoted
echo \$? >'$dir/status'
stty -a >'$dir/after'
echo DONE
sleep 600
SCRIPT
  open_pane "$pane" "bash --norc '$dir/run.sh'"
}

fail() {
  echo "$name: FAIL: $*" >&2
  failures=$((failures + 1))
  if declare -F on_failure >/dev/null; then on_failure; fi
  return 0
}
# A failure after which the scenario cannot go on.
fail_stop() {
  fail "$@"
  finish
}

# After the program in pane has ended: its status is the expected one (a pattern), no signal
# ended it, nothing was reported by a sanitizer, and the terminal is as it was before.
check_ended() {
  local pane=$1 dir=$2 expected_status=$3 label=$4
  if ! wait_file "$dir/status" 15; then
    fail "$label: the program did not end"
    echo "--- screen:" >&2
    screen_of "$pane" >&2
    return 1
  fi
  wait_file "$dir/after" 5 || true
  local status
  status=$(cat "$dir/status")
  if [[ ! "$status" =~ ^($expected_status)$ ]]; then
    fail "$label: exit status $status, expected $expected_status"
    sed 's/^/    stderr: /' "$dir/err" >&2
  fi
  # A shell reports a death by signal N as 128 + N (signals go up to 64); the program's own
  # codes lie outside that range.
  if [[ ! "$status" =~ ^($expected_status)$ ]] && ((status > 128 && status <= 192)); then fail "$label: ended by signal $((status - 128))"; fi
  if grep -Eq 'Sanitizer|runtime error:|LeakSanitizer' "$dir/err"; then
    fail "$label: a sanitizer reported a fault"
    head -40 "$dir/err" >&2
  fi
  check_terminal "$pane" "$dir" "$label"
}

modes_of() { sed -E 's/rows [0-9]+; columns [0-9]+;//' "$1"; }

# The modes the pane's terminal is in now are those of a shell: the alternate screen off, no
# mouse reporting, the cursor visible, and stty as before the program.
check_terminal() {
  local pane=$1 dir=$2 label=$3 flags
  flags=$(tmx display-message -p -t "$pane" \
    'alt=#{alternate_on} mouse=#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}#{mouse_utf8_flag} cursor=#{cursor_flag} title=#{pane_title}')
  [[ "$flags" == *"alt=0 "* ]] || fail "$label: the alternate screen is still on ($flags)"
  [[ "$flags" == *"mouse=00000 "* ]] || fail "$label: mouse reporting is still on ($flags)"
  [[ "$flags" == *"cursor=1 "* ]] || fail "$label: the cursor is hidden ($flags)"
  [[ "$flags" == *HACKED* ]] && fail "$label: the document changed the terminal's title ($flags)"
  # The size is no mode: a test may have resized the terminal meanwhile.
  if [[ -f "$dir/before" && -f "$dir/after" ]] &&
    ! diff <(modes_of "$dir/before") <(modes_of "$dir/after") >/dev/null; then
    fail "$label: the terminal's modes changed"
    diff <(modes_of "$dir/before") <(modes_of "$dir/after") >&2
  fi
}

finish() {
  if [[ $failures -ne 0 ]]; then
    echo "$name: $failures check(s) failed" >&2
    exit 1
  fi
  echo "$name: passed"
}
