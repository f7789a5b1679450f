#!/usr/bin/env bash
# tests/e2e/started_as_e2e.sh - a document named as the reader started it, and reading itself
# however it was started (tmux): the failure screen of a damaged file run through a link names
# the link, a non-ASCII name shows in code page 437 where it can ("?" where it cannot), and a
# document whose file was deleted while it ran still reads itself.
#
# Usage: started_as_e2e.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
tool="$build/selfdoc"
stub="$build/selfdoc-viewer"
skip_unless_built "$tool" "$stub"
skip_unless_installed tmux python3
make_work

for i in $(seq 1 40); do echo "Line $i of the text"; done >"$work/text.txt"
"$tool" build --stub "$stub" -o "$work/doc" "$work/text.txt" >"$work/build.log"
# A damaged copy: one byte of the document changed, inside the last block the check sums.
cp "$work/doc" "$work/damaged"
python3 - "$work/damaged" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[len(data) - 100] ^= 0x55
open(path, "wb").write(bytes(data))
PY

start_server

# Runs the command line in a new pane and checks the warning's first line on row 10.
warning_case() {
  local label=$1 command=$2 shown=$3
  open_pane e2e "LC_ALL=C.UTF-8 sh -c 'cd \"$work\" && $command; echo \"exit status \$?\"; sleep 60'"
  if wait_screen e2e 'has failed the self-verification test!!'; then
    local line
    line=$(row_of e2e 10)
    [[ "$line" == *"   $shown has failed the self-verification test!!"* ]] ||
      fail "$label: the warning reads: $line"
    send_keys e2e x
    wait_screen e2e '^exit status 0$' || fail "$label: the warning did not end with status 0"
  else
    fail "$label: no warning"
  fi
  close_pane e2e
}

ln -s damaged "$work/handbook"
cp "$work/damaged" "$work/résumé"
cp "$work/damaged" "$work/日本"
warning_case "through a link" "./handbook" "handbook"
warning_case "a name in code page 437" "./résumé" "résumé"
warning_case "a name outside code page 437" "./日本" "??"

# Deleted while it runs: started in the background, the program stops as it takes the
# terminal (SIGTTOU); its file is removed, and brought to the foreground it reads itself.
cp "$work/doc" "$work/gone"
open_pane e2e "env -i PATH=/usr/bin:/bin HOME='$work' TERM=xterm-256color PS1='ready\$ ' bash --norc --noprofile -i"
wait_screen e2e 'ready\$' || fail_stop "the shell did not start"
send_keys e2e "cd '$work'" Enter
send_keys e2e './gone &' Enter
stopped() {
  send_keys e2e "jobs" Enter
  sleep 0.2
  screen_has e2e 'Stopped'
}
wait_until 10 stopped || fail_stop "the document did not stop in the background"
send_keys e2e "rm gone && fg; echo \"exit status \$?\"" Enter
if wait_screen e2e 'Top= 1/40'; then
  [[ "$(row_of e2e 1)" == "Line 1 of the text"* ]] || fail "the deleted document's row 1 is not line 1"
  send_keys e2e q
  wait_screen e2e '^exit status 0$' || fail "the deleted document did not end with status 0"
else
  fail "the deleted document did not show its text"
fi
[[ ! -e "$work/gone" ]] || fail "the file was not deleted"

finish
