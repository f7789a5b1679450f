#!/usr/bin/env bash
# tests/e2e/idle_e2e.sh - the viewer at rest uses almost no CPU: no busy loop at any screen.
#
# Each screen where the program waits (contents menu, viewer, Find prompt, message box, help
# window, the self-check's warning, the notice of a terminal too small) is left alone for a few
# seconds, all at once in panes of their own, and the process's user and system time over that
# while (from /proc/PID/stat) must stay under 5 % of it. A generous bound: a busy loop takes
# nearly all of it, a program blocked in poll() next to nothing.
#
# Usage: idle_e2e.sh BUILD_DIR [SOURCE_DIR]
set -uo pipefail

source "$(dirname "$0")/tmux_harness.sh"
stub="$build/selfdoc-viewer"
skip_unless_installed tmux
skip_unless_built "$build/hostile_documents"
if [[ ! -x "$stub" || ! -r /proc/self/stat ]]; then
  skip "$stub is not built, or there is no /proc"
fi
make_work
start_server
make_hostile_documents "$stub" "$work/docs" >/dev/null
export CUPS_SERVER="$work/no-cups-here" PRINTER= LPDEST=

readonly kSeconds=4
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

screens=(menu viewer prompt message help warning small)
declare -A pids
for screen in "${screens[@]}"; do
  pane=$screen
  dir="$work/run/$pane"
  doc="$work/docs/multi-plain"
  [[ $screen == warning ]] && doc="$work/docs/one-checksum-wrong"
  run_in_pane "$pane" "$dir" "$doc"
  case $screen in
    warning) marker='has failed the self-verification test' ;;
    *) marker='Esc to Quit' ;;
  esac
  if ! wait_screen "$pane" "$marker"; then
    fail "$screen: the first screen did not come"
    continue
  fi
  case $screen in
    viewer) keys=(Enter) marker='Top= 1/30 ' ;;
    prompt) keys=(Enter f) marker='^Find : ' ;;
    message) keys=(Enter M-p) marker='Printer not ready' ;;
    help) keys=(Enter '?') marker='Quit +- +Q' ;;
    *) keys=() ;;
  esac
  for k in "${keys[@]}"; do
    tmx send-keys -t "$pane" "$k"
    sleep 0.2
  done
  if [[ $screen == small ]]; then
    tmx resize-window -t "$pane" -x 60 -y 20
    marker='at least 80 x 24'
  fi
  wait_screen "$pane" "$marker" || fail "$screen: the screen did not come"
  pids[$screen]=$(cat "$dir/pid")
done

declare -A before
for screen in "${!pids[@]}"; do before[$screen]=$(cpu_ticks "${pids[$screen]}"); done
sleep "$kSeconds"
limit=$((kSeconds * ticks_per_second * 5 / 100))
for screen in "${!pids[@]}"; do
  pid=${pids[$screen]}
  if [[ ! -r /proc/$pid/stat ]]; then
    fail "$screen: the program ended while it should have waited"
    continue
  fi
  used=$(($(cpu_ticks "$pid") - before[$screen]))
  echo "$name: $screen: $used of $((kSeconds * ticks_per_second)) ticks in ${kSeconds}s"
  ((used <= limit)) || fail "$screen: $used ticks of CPU in ${kSeconds}s at rest (at most $limit)"
done
finish
