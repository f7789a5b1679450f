#!/usr/bin/env bash
# tests/e2e/windows_live_e2e.sh - the Windows stub under Wine in a real terminal, key by key.
#
# A document built with --target windows-x86_64 runs under Wine in a private tmux server
# (80 x 25); after each key the screen's text must be what selfdoc preview shows for the same
# keys (Wine's terminal console loses some colours, so only the text is compared; it does not
# understand tmux's own Home and End, so those go as ESC [ H and ESC [ F). Then the same with a
# menu, and Ctrl-C ends the program with exit code 130 and gives the terminal back. Wine runs in
# a prefix of the test's own folder, without its Mono and Gecko prompts, and only that prefix's
# wineserver is ended.
#
# Usage: windows_live_e2e.sh BUILD_DIR [SOURCE_DIR]
set -uo pipefail

name=windows_live_e2e
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tool="$build/selfdoc"
source "$here/tmux_harness.sh"
skip_unless_built "$tool" "$build/selfdoc-windows.exe"
skip_unless_installed tmux
wine=$(command -v wine64 || command -v wine || true)
[[ -z "$wine" && -x /usr/lib/wine/wine64 ]] && wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || true)
[[ -z "$wineserver" && -x /usr/lib/wine/wineserver ]] && wineserver=/usr/lib/wine/wineserver
[[ -n "$wine" && -n "$wineserver" ]] || skip "Wine is not installed (scripts/install-deps.sh installs wine64)"

work=$(mktemp -d "${TMPDIR:-/tmp}/windows-live-e2e.XXXXXX")
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  [[ -d "$WINEPREFIX" ]] && "$wineserver" -k >/dev/null 2>&1
  harness_cleanup
}
trap cleanup EXIT
on_failure() { show_screen w; }
start_server
# The prefix is made once, before any screen is timed.
"$wine" cmd /c exit >/dev/null 2>&1 </dev/null

text="$work/text.txt"
for i in $(seq 1 100); do
  if ((i == 60)); then echo "Line 60 holds the NeedLe to find"; else echo "Line $i of the text"; fi
done >"$text"
for i in 1 2 3; do printf 'Part %d\nof the menu\n' "$i" >"$work/part$i.txt"; done

# Sends each key (a tmux key name, or "raw:BYTES" for bytes sent as they stand) and, after each,
# waits until the screen shows the text preview gives after as many keys of the script.
check_keys() {
  local doc=$1 script=$2 label=$3
  shift 3
  local n=0 key
  "$tool" preview "$doc" --keys "$script" --screen 0 >"$work/expected" ||
    fail_stop "$label: selfdoc preview failed"
  wait_until 20 screen_matches || {
    fail "$label: the first screen is not preview's: $(diff "$work/expected" <(screen_of w))"
    return
  }
  for key; do
    n=$((n + 1))
    if [[ $key == raw:* ]]; then
      tmx send-keys -t w -l "$(printf "${key#raw:}")"
    else
      tmx send-keys -t w "$key"
    fi
    "$tool" preview "$doc" --keys "$script" --screen "$n" >"$work/expected"
    wait_until 10 screen_matches || {
      fail "$label: after key $n ($key) the screen is not preview's: $(diff "$work/expected" <(screen_of w))"
      return
    }
  done
}
screen_matches() { cmp -s "$work/expected" <(screen_of w); }

one="$work/Manual.exe"
"$tool" build --target windows-x86_64 -o "$one" "$text" || fail_stop "build failed"
run_in_pane w "$work/run-one" "$wine" "$one"
check_keys "$one" "Down PgDn End Home Up f needle Enter g 12 Enter F1 Esc" "one section" \
  Down NPage 'raw:\e[F' 'raw:\e[H' Up f n e e d l e Enter g 1 2 Enter F1 Escape
tmx send-keys -t w q
check_ended w "$work/run-one" 0 "one section: q"

menu="$work/Menu.exe"
"$tool" build --target windows-x86_64 --title "Three parts" -o "$menu" \
  "$work/part1.txt" "$work/part2.txt" "$work/part3.txt" || fail_stop "build failed"
tmx kill-session -t w
run_in_pane w "$work/run-menu" "$wine" "$menu"
check_keys "$menu" "Down Enter q Down Enter" "menu" Down Enter q Down Enter
# Ctrl-C gives the console back and ends with the code a Linux terminal's interrupt gives.
tmx send-keys -t w C-c
check_ended w "$work/run-menu" 130 "Ctrl-C"

finish
