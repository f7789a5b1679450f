# tests/e2e/tmux_harness.sh - the one helper of every end-to-end script: its arguments, skips,
# failures and scratch folder, and for the scripts that drive a real terminal a private tmux
# server, panes, keys, waits for a screen and the checks that the terminal was given back.
#
# A script is run as NAME_e2e.sh BUILD_DIR [SOURCE_DIR] and sources this file first, which sets
# name (the script's name, for messages), build, source_dir and here (this folder) and arranges
# that the tmux server and the scratch folder (made by make_work) go when the script ends,
# whatever the outcome. A script may define on_failure, which then runs after the message of
# every failure (by default the screen of the pane e2e is shown, when there is one), and
# on_cleanup, which runs first when the script ends (to stop the servers it started).

# What a script set before sourcing this file stays.
name=${name:-$(basename "$0" .sh)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${build:-$(cd "${1:-build}" && pwd)} || exit 1
source_dir=${source_dir:-$(cd "${2:-$here/../..}" && pwd)} || exit 1
work=${work:-}
failures=0
socket="selfdoc-$name-$$"
tmx() { tmux -L "$socket" "$@"; }

# --- Skips. Exit status 77 tells CTest the script could not run: it shows as skipped, never
# as passed.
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

# --- The scratch folder, with its real path (a test may compare paths), and the cleanup.
make_work() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
  work=$(cd "$work" && pwd -P)
}
harness_cleanup() {
  if declare -F on_cleanup >/dev/null; then on_cleanup || true; fi
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  if [[ -n "$work" ]]; then rm -rf "$work" 2>/dev/null || true; fi
}
trap harness_cleanup EXIT

# --- Documents several scripts share.

# The damaged and hostile documents of tests/e2e/hostile_documents.cpp, each the stub with a
# container appended, written into folder; their table (name, expectation, detail, one case a
# line) goes to standard output.
make_hostile_documents() {
  local stub=$1 folder=$2
  "$build/hostile_documents" cases "$stub" "$folder" || fail_stop "the document generator failed"
}

# --- Failures and the verdict.
fail() {
  echo "$name: FAIL: $*" >&2
  failures=$((failures + 1))
  if declare -F on_failure >/dev/null; then
    on_failure
  elif tmx has-session -t e2e 2>/dev/null; then
    show_screen e2e
  fi
  return 0
}
# A failure after which the scenario cannot go on.
fail_stop() {
  fail "$@"
  finish
}
finish() {
  if [[ $failures -ne 0 ]]; then
    echo "$name: $failures check(s) failed" >&2
    exit 1
  fi
  echo "$name: passed"
  exit 0
}

# --- The private server, with no status line so that a pane has all its rows.
start_server() {
  tmx -f /dev/null start-server \; set-option -g status off \; set-option -g exit-empty off
}

# A new 80 x 25 session named pane that runs the shell command line with TERM=xterm-256color;
# further new-session options may follow (-c FOLDER, the folder it starts in).
open_pane() {
  local pane=$1 command=$2
  shift 2
  tmx new-session -d -s "$pane" -x 80 -y 25 "$@" "env TERM=xterm-256color $command"
}
# Like open_pane, and the shell writes the command's exit status into the file status_file
# when it ends; the pane then stays.
open_pane_with_status() {
  local pane=$1 status_file=$2 command=$3
  shift 3
  rm -f "$status_file"
  open_pane "$pane" "$command; echo \$? >'$status_file'; sleep 600" "$@"
}
# The command behind open_pane_with_status ended with the expected status (a pattern) within
# seconds (default 20).
expect_status() {
  local status_file=$1 expected=$2 label=$3 seconds=${4:-20}
  wait_file "$status_file" "$seconds" || {
    fail "$label: the program did not end"
    return 0
  }
  local status
  status=$(cat "$status_file")
  [[ "$status" =~ ^($expected)$ ]] || fail "$label: exit status $status, not $expected"
}
close_pane() { tmx kill-session -t "$1" >/dev/null 2>&1 || true; }
send_keys() {
  local pane=$1
  shift
  tmx send-keys -t "$pane" "$@"
}
# Text typed as it stands, not as key names.
type_text() { tmx send-keys -t "$1" -l "$2"; }

# --- What a pane shows.
screen_of() { tmx capture-pane -p -t "$1" 2>/dev/null; }
# With the colours as escape sequences (SGR), which the capture carries on from row to row.
colour_screen_of() { tmx capture-pane -p -e -t "$1" 2>/dev/null; }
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
screen_has_text() { screen_of "$1" | grep -qF -- "$2"; }
screen_lacks_text() { ! screen_has_text "$@"; }
# Waits until the pane's screen matches the pattern (grep -E), or no longer matches it.
wait_screen() { wait_until "${3:-10}" screen_has "$1" "$2"; }
wait_gone() { wait_until "${3:-10}" screen_lacks "$1" "$2"; }
# The same for a fixed text.
wait_text() { wait_until "${3:-10}" screen_has_text "$1" "$2"; }
wait_text_gone() { wait_until "${3:-10}" screen_lacks_text "$1" "$2"; }
wait_file() { wait_until "${2:-10}" test -s "$1"; }

# Waits until the pane's screen has stopped changing: the same in two captures 200 ms apart
# (about 5 s at most); a program that repaints after an event is then done with it.
wait_stable() {
  local pane=$1 before now i
  before=$(screen_of "$pane")
  for ((i = 0; i < 25; i++)); do
    sleep 0.2
    now=$(screen_of "$pane")
    [[ "$now" == "$before" ]] && return 0
    before=$now
  done
  return 1
}
# The screen once it is stable, as capture-pane gives it.
stable_screen() {
  wait_stable "$1" || true
  screen_of "$1"
}

# The two files are the same, else a failure that shows how they differ.
expect_same_file() {
  local expected=$1 got=$2 label=$3
  cmp -s "$expected" "$got" && return 0
  fail "$label: $(diff "$expected" "$got" | head -20)"
}

# --- A program in a pane whose terminal is checked afterwards.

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
