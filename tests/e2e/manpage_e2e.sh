#!/usr/bin/env bash
# tests/e2e/manpage_e2e.sh - the manual page the build writes describes every option the tool's
# --help lists and every option a document takes, lays each option out with its description
# under it, states --strict's cap and the row of Alt-D's question, and formats without a
# warning.
#
# Usage: manpage_e2e.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) without the built page.
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
tool="$build/selfdoc"
page="$build/selfdoc.1"
[[ -x "$tool" && -f "$page" ]] || skip "$tool or $page is not built"
skip_unless_installed man
make_work
export LC_ALL=C.UTF-8

MANWIDTH=80 man --warnings -l "$page" >"$work/page.txt" 2>"$work/warnings"
[[ ! -s "$work/warnings" ]] || fail "the page formats with warnings: $(head -n 5 "$work/warnings")"
grep -qE '^selfdoc [0-9]+\.[0-9]+' "$work/page.txt" || fail "the page names no version"

# Every option of every command, as the page's source writes it (\- for each hyphen).
options_of() { "$@" --help | grep -oE '^  (-[a-z],)?--[a-z0-9-]+' | grep -oE -- '--[a-z0-9-]+'; }
commands=$("$tool" --help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')
[[ -n $commands ]] || fail "selfdoc --help lists no commands"
for command in "" $commands; do
  for option in $(options_of "$tool" $command); do
    escaped=${option//-/\\-}
    grep -qF -- "$escaped" "$page" || fail "the page does not describe ${command:-selfdoc} $option"
  done
done
# A document's own options, from a document's --help.
"$tool" build --stub "$build/selfdoc-viewer" -o "$work/doc" "$page" 2>/dev/null ||
  fail "no document could be built to read its options"
for option in $(options_of "$work/doc"); do
  grep -qF -- "${option//-/\\-}" "$page" || fail "the page does not describe a document's $option"
done

# An option stands on its own line, its description indented under it.
for option in "-o OUTPUT, --output OUTPUT" "--strict" "--split-lines N" "--binary"; do
  grep -A1 -xF -- "       $option" "$work/page.txt" | tail -n 1 | grep -qE '^ {14}[A-Z]' ||
    fail "the option $option has no description under it"
done
grep -qE '^ +\(required\)$' "$work/page.txt" && fail "the page still splits an option from its text"
grep -q "lists the first" "$work/page.txt" || fail "the page does not state --strict's cap of 50"
tr -s ' \n' ' ' <"$work/page.txt" >"$work/flat.txt"
for text in "The refusal lists the first 50 places" "is asked on row 20" "READING A DOCUMENT" \
  "Keys on the contents menu" "EXIT STATUS" "EXAMPLES" "202 when the self-check fails" \
  "looks like a binary file"; do
  grep -qF -- "$text" "$work/flat.txt" || fail "the page does not say \"$text\""
done

finish
