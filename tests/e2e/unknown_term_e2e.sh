#!/usr/bin/env bash
# tests/e2e/unknown_term_e2e.sh - a document on a machine that does not describe the reader's
# terminal (an empty TERMINFO, TERMINFO_DIRS and home; the system's database lacks these
# names): the built-in descriptions of kitty and foot, the nearest built-in one for a name of an
# xterm-like family with one line said on exit, and the refusals of an unset or empty TERM and
# of a name of no known family.
#
# Usage: unknown_term_e2e.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
tool="$build/selfdoc"
stub="$build/selfdoc-viewer"
skip_unless_built "$tool" "$stub"
skip_unless_installed tmux
make_work

for i in $(seq 1 60); do echo "Line $i of the text"; done >"$work/text.txt"
doc="$work/doc"
"$tool" build --stub "$stub" -o "$doc" "$work/text.txt" >"$work/build.log"
empty="$work/empty"
mkdir -p "$empty"
# Nothing but the empty folders to look in besides the system's own database.
bare_env=(env -i "PATH=/usr/bin:/bin" "HOME=$empty" "TERMINFO=$empty" "TERMINFO_DIRS=$empty")

start_server

# Runs the document with TERM as given (or unset: "-"); a readable screen is left with q.
# Checks the exit status and standard error against the expected ones.
case_of() {
  local label=$1 term=$2 shows=$3 status=$4 err=$5 dir="$work/run-$RANDOM"
  local run=("${bare_env[@]}")
  [[ $term != - ]] && run+=("TERM=$term")
  run_in_pane e2e "$dir" "${run[@]}" "$doc"
  if [[ $shows == yes ]]; then
    if wait_screen e2e 'Top= 1/60'; then
      [[ "$(row_of e2e 1)" == "Line 1 of the text"* ]] || fail "$label: row 1 is not line 1"
      send_keys e2e q
    else
      fail "$label: the first screen did not come"
    fi
  fi
  check_ended e2e "$dir" "$status" "$label"
  local got
  got=$(cat "$dir/err")
  [[ "$got" == $err ]] || fail "$label: standard error was '$got', expected '$err'"
  if [[ $shows != yes ]] && screen_has e2e 'Top='; then fail "$label: the viewer drew a screen"; fi
  close_pane e2e
}

said="doc: TERM=%s is not described on this machine; the built-in %s was used"
# shellcheck disable=SC2059
{
  case_of "TERM=xterm-kitty" xterm-kitty yes 0 ""
  case_of "TERM=foot" foot yes 0 ""
  case_of "TERM=alacritty" alacritty yes 0 ""
  case_of "TERM=xterm-nonesuch" xterm-nonesuch yes 0 "$(printf "$said" xterm-nonesuch xterm-256color)"
  case_of "TERM=kitty-nightly" kitty-nightly yes 0 "$(printf "$said" kitty-nightly xterm-kitty)"
  case_of "TERM=my-wezterm" my-wezterm yes 0 "$(printf "$said" my-wezterm xterm-256color)"
  case_of "TERM=foot-extra" foot-extra yes 0 "$(printf "$said" foot-extra foot)"
}
unset_said="doc: TERM is not set: set it (for example TERM=xterm-256color) or use --text"
case_of "TERM unset" - no 2 "$unset_said"
case_of "TERM empty" "" no 2 "$unset_said"
case_of "TERM of no known family" nonesuch no 25 'doc: TERM: unknown terminal type "nonesuch"'

finish
