#!/usr/bin/env bash
# tests/e2e/hostile_terminfo_e2e.sh - the real viewer on terminal descriptions anyone can write,
# in tmux.
#
# Each description is an ANSI terminal's with one capability that fails to expand (its text
# passes the expansion's buffer) or expands too long for its use, compiled by tic into the
# folder $TERMINFO names. The viewer shows its text without that capability, scrolls and pages,
# and gives the terminal back; one whose cursor address is unusable is refused with one line. A
# named pipe in the entry's place is passed over at once. The test command runs this script in
# the sanitizer build too.
#
# Usage: hostile_terminfo_e2e.sh BUILD_DIR [SOURCE_DIR]
set -uo pipefail

name=hostile_terminfo_e2e
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_harness.sh"
skip_unless_installed tmux tic
tool="$build/selfdoc"
stub="$build/selfdoc-viewer"
skip_unless_built "$tool" "$stub"

work=$(mktemp -d "${TMPDIR:-/tmp}/hostile-terminfo-e2e.XXXXXX")
trap harness_cleanup EXIT
start_server

text="$work/text.txt"
for i in $(seq 1 100); do echo "Line $i of the text"; done >"$text"
doc="$work/doc"
"$tool" build --stub "$stub" -o "$doc" "$text" >/dev/null || fail_stop "the document was not built"

repeat() {
  local s="" i
  for ((i = 0; i < $2; i++)); do s+=$1; done
  printf '%s' "$s"
}
# 21 numbers of 99 digits: past the 2048 bytes of an expansion.
past=$(repeat '%p1%99d' 21)

# name, capability, value, and what the viewer must do: text (shown) or refused.
cases=(
  "setaf-past setaf \\E[3%p1%dm$past text"
  "setab-past setab \\E[4%p1%dm$past text"
  "indn-past indn \\E[%p1%dS$past text"
  "rin-past rin \\E[%p1%dT$past text"
  "indn-padding indn \\E[%p1%dS\$<$(repeat 9 2100) text"
  "csr-past csr \\E[%i%p1%d;%p2%dr$past text"
  "ech-past ech \\E[%p1%dX$past text"
  "cuf-long cuf \\E[%p1%dC%p1%60d text"
  "cup-long cup \\E[%i%p1%d;%p2%dH%p1%60d refused"
  "cup-past cup \\E[%i%p1%d;%p2%dH$past refused"
)

# The description of an ANSI terminal with 8 colours, with capability replaced by value.
describe() {
  local term=$1 capability=$2 value=$3 cap v
  echo "$term|a hostile terminal,"
  echo "  am, bce, xenl, colors#8, cols#80, lines#25,"
  while read -r cap v; do
    [[ $cap == "$capability" ]] && v=$value
    echo "  $cap=$v,"
  done <<'CAPS'
clear \E[H\E[2J
cup \E[%i%p1%d;%p2%dH
csr \E[%i%p1%d;%p2%dr
ind \n
ri \EM
indn \E[%p1%dS
rin \E[%p1%dT
el \E[K
ech \E[%p1%dX
cuf \E[%p1%dC
cuu1 \E[A
sgr0 \E[m
bold \E[1m
rev \E[7m
setaf \E[3%p1%dm
setab \E[4%p1%dm
civis \E[?25l
cnorm \E[?25h
smcup \E[?1049h
rmcup \E[?1049l
CAPS
}

db="$work/terminfo"
mkdir -p "$db"
n=0
for entry in "${cases[@]}"; do
  read -r label capability value expect <<<"$entry"
  term="selfdoc-hostile-$label"
  describe "$term" "$capability" "$value" >"$work/$label.src"
  tic -o "$db" "$work/$label.src" >/dev/null 2>&1 || fail_stop "$label: tic did not compile it"
  pane="c$((++n))"
  dir="$work/run/$pane"
  run_in_pane "$pane" "$dir" env TERM="$term" TERMINFO="$db" "$doc"
  if [[ $expect == text ]]; then
    if wait_screen "$pane" 'Top= 1/100'; then
      [[ "$(row_of "$pane" 1)" == "Line 1 of the text"* ]] || fail "$label: row 1 is not line 1"
      tmx send-keys -t "$pane" Down
      wait_screen "$pane" 'Top= 2/100' || fail "$label: Down did not scroll"
      [[ "$(row_of "$pane" 24)" == "Line 25 of the text"* ]] || fail "$label: row 24 is not line 25"
      tmx send-keys -t "$pane" PgDn
      wait_screen "$pane" 'Top= 26/100' || fail "$label: PgDn did not page"
      [[ "$(row_of "$pane" 1)" == "Line 26 of the text"* ]] || fail "$label: row 1 is not line 26"
      tmx send-keys -t "$pane" Up
      wait_screen "$pane" 'Top= 25/100' || fail "$label: Up did not scroll"
      [[ "$(row_of "$pane" 1)" == "Line 25 of the text"* ]] || fail "$label: row 1 is not line 25"
      tmx send-keys -t "$pane" q
    else
      fail "$label: the text was not shown"
      show_screen "$pane"
    fi
    check_ended "$pane" "$dir" 0 "$label"
  else
    check_ended "$pane" "$dir" '[1-9][0-9]*' "$label"
    lines=$(wc -l <"$dir/err")
    grep -q 'this terminal cannot place the cursor' "$dir/err" && [[ $lines -eq 1 ]] ||
      fail "$label: not refused with one line: $(head -c 300 "$dir/err")"
  fi
done

# A named pipe as the entry, in $TERMINFO, ~/.terminfo and $TERMINFO_DIRS: passed over without
# waiting for a writer, so the built-in description (or the system's) is used.
for folder in fifo home/.terminfo dirs; do
  mkdir -p "$work/$folder/x"
  mkfifo "$work/$folder/x/xterm-256color"
done
pane=fifo
dir="$work/run/$pane"
run_in_pane "$pane" "$dir" env TERM=xterm-256color TERMINFO="$work/fifo" HOME="$work/home" \
  TERMINFO_DIRS="$work/dirs" "$doc"
if wait_screen "$pane" 'Top= 1/100'; then
  tmx send-keys -t "$pane" q
else
  fail "named pipe: the viewer did not start"
  show_screen "$pane"
fi
check_ended "$pane" "$dir" 0 "named pipe"

finish
