#!/usr/bin/env bash
# tests/e2e/rendered_texts_e2e.sh - what a reader gets of real texts, not only that they build:
# the project's own README and a build guide in the style of a large project's (tables, task
# lists, code lines too wide for 80 columns) show their tables as box lines and their code cut,
# never wrapped into the margin; bash(1) written out as text has the page's own line count.
#
# Usage: rendered_texts_e2e.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without the built tool.
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
tool="$build/selfdoc"
[[ -x "$tool" && -f "$build/selfdoc-viewer" ]] || skip "$tool or its stub is not built"
make_work
export LC_ALL=C.UTF-8

# Builds the text with the given options into DOC, its text output into DOC.txt, the build's
# messages into DOC.err.
build_text() {
  local doc=$1
  shift
  if ! "$tool" build --stub "$build/selfdoc-viewer" -o "$doc" "$@" 2>"$doc.err"; then
    fail "selfdoc build $*: $(cat "$doc.err")"
    return 1
  fi
  "$doc" --text >"$doc.txt"
}

has_line() { grep -qxF -- "$2" "$1" || fail "$(basename "$1") has no line \"$2\""; }
lacks() { ! grep -qF -- "$2" "$1" || fail "$(basename "$1") still holds \"$2\""; }
# No line is wider than the screen: a wider one would have been wrapped by the build.
fits() {
  local wide
  wide=$(grep -E '^.{81}' "$1" | head -n 3 || true)
  [[ -z $wide ]] || fail "$(basename "$1") has lines over 80 columns: $wide"
}

# The build guide: every kind of block, rows and lines written here by hand.
guide="$source_dir/tests/e2e/texts/building.md"
if build_text "$work/building" --no-split "$guide"; then
  out="$work/building.txt"
  fits "$out"
  has_line "$out" "┌──────────┬──────────┐"
  has_line "$out" "│ Platform │ Compiler │"
  has_line "$out" "╞══════════╪══════════╡"
  has_line "$out" "│ Linux    │   GCC 10 │"
  has_line "$out" "│ macOS    │ Xcode 13 │"
  has_line "$out" "└──────────┴──────────┘"
  # Five columns fit 80 only with their long cells wrapped: each column takes its longest word
  # (9, 13, 9, 7, 15 of the 64 inside the frame) and the 11 left are shared out evenly.
  has_line "$out" "│ GNU/Linux    │ x64           │ kernel >=    │ Tier 1     │ e.g. Ubuntu       │"
  has_line "$out" "│              │               │ 4.18, glibc  │            │ 20.04, Debian 10, │"
  lacks "$out" "| GNU/Linux"
  # An address longer than any column could be: one block a row.
  has_line "$out" "Mirror: Europe"
  has_line "$out" "Address: https://asia.example.org/quill/"
  has_line "$out" "[x] a C++20 compiler"
  has_line "$out" "[ ] GNU Make 3.81 or newer (optional: ninja works too)"
  has_line "$out" "gpg --keyserver hkps://keys.openpgp.org --recv-keys 5BE8A3F6C8A5C01D106C0AD820B»"
  has_line "$out" "> curl -fsSLO --compressed https://example.org/dist/v1.2.3/SHASUMS256.txt.asc h»"
  lacks "$out" "1A1C1B79D4B3B"
  has_line "$out" "\$ make -j4"
  note="selfdoc: $guide: note: 4 code lines are too wide for 80 columns and cut at column 79"
  note+=" (marked »): lines 45, 50, 57, 63; re-wrap them to show them whole"
  grep -qxF -- "$note" "$work/building.err" ||
    fail "the build did not note the cut lines: $(cat "$work/building.err")"
  # The viewer shows the same rows: after finding "Compilers" the table is rows 4 to 9.
  "$tool" preview "$work/building" --keys "f Compilers Enter" --screen 11 >"$work/screen.txt"
  [[ $(sed -n 5p "$work/screen.txt") == "│ Platform │ Compiler │" &&
    $(sed -n 7p "$work/screen.txt") == "│ Linux    │   GCC 10 │" ]] ||
    fail "the viewer's screen does not show the table: $(head -n 10 "$work/screen.txt")"
fi

# The project's own README, built as an author would, with no option.
if build_text "$work/readme" "$source_dir/README.md"; then
  out="$work/readme.txt"
  fits "$out"
  lacks "$out" "|---|"
  lacks "$out" "| Up / Down"
  for row in '│ PgUp / PgDn, b / Space +│ one page +│' '│ Home / End +│ first / last page +│' \
    '│ F or / +│ find: type a text, Enter\. It searches +│'; do
    grep -qxE "$row" "$out" || fail "README's keys table has no row $row"
  done
  # Every box line is as wide as the box's top line.
  python3 -c '
import sys
width, bad = 0, 0
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if line.startswith("┌"): width = len(line)
    elif line[:1] in ("│", "╞", "├", "└") and len(line) != width: print(line); bad = 1
sys.exit(bad)' "$out" >"$work/ragged" ||
    fail "README's tables have ragged lines: $(head -n 3 "$work/ragged")"
  # A cut code line ends in the mark, and its rest is not on the next line.
  grep -qxF "make demo   # installs what is missing, builds everything and opens the bundled»" \
    "$out" || fail "README's make demo line is not cut at column 79"
  grep -A1 -F "make demo   # installs" "$out" | tail -n 1 | grep -q '^make test ' ||
    fail "README's make demo line goes on in the margin"
fi

# bash(1): the text output of its document is the page, line for line in number.
if command -v man >/dev/null &&
  MANWIDTH=80 MAN_KEEP_FORMATTING= man -P cat bash >"$work/bash.txt" 2>/dev/null &&
  [[ -s "$work/bash.txt" ]]; then
  if build_text "$work/manual" "$work/bash.txt"; then
    page=$(wc -l <"$work/bash.txt")
    written=$(wc -l <"$work/manual.txt")
    [[ $page -eq $written ]] || fail "bash(1) has $page lines, its document's text $written"
  fi
else
  fail "no manual page of bash (scripts/install-deps.sh installs it)"
fi

finish
