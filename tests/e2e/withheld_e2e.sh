#!/usr/bin/env bash
# tests/e2e/withheld_e2e.sh - a real document whose author marked a section as not to be printed
# or saved: ./doc > file leaves it out and names it on standard error (exit status 0),
# --section of it is refused in one line, and selfdoc extract still gives its text.
#
# Usage: withheld_e2e.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
tool="$build/selfdoc"
stub="$build/selfdoc-viewer"
skip_unless_built "$tool" "$stub"
make_work

cd "$work"
printf 'Open line 1\n' >open.txt
printf 'Secret line 1\n' >secret.txt
printf 'Last line 1\n' >last.txt
cat >doc.ini <<'INI'
[document]
title = Withheld
print = on

[open.txt]
title = Open

[secret.txt]
title = Secret
print = off

[last.txt]
title = Last
INI
"$tool" build --stub "$stub" -o doc --manifest doc.ini >build-out.txt

status=0
./doc >out.txt 2>err.txt <open.txt || status=$?
[[ $status -eq 0 ]] || fail "./doc > file ended with $status"
expected=$'Open\n====\nOpen line 1\n\nLast\n====\nLast line 1'
[[ "$(cat out.txt)" == "$expected" ]] || fail "the text is not the printable sections: $(cat out.txt)"
grep -q Secret out.txt && fail "the withheld section's text was written"
[[ "$(cat err.txt)" == "doc: section 2 withheld from the text: its author allows no printing or saving" ]] ||
  fail "standard error was: $(cat err.txt)"

status=0
./doc --text --section 2 >out2.txt 2>err2.txt <open.txt || status=$?
[[ $status -eq 2 ]] || fail "--section 2 ended with $status, not 2"
[[ ! -s out2.txt ]] || fail "--section 2 wrote text"
[[ "$(cat err2.txt)" == "doc: --section 2 withheld from the text: its author allows no printing or saving" ]] ||
  fail "--section 2 said: $(cat err2.txt)"

# The wish is not a lock: whoever has the file gets the text with the tool.
"$tool" extract --section 2 doc >extracted.txt 2>extract-err.txt || fail "selfdoc extract failed"
grep -q 'Secret line 1' extracted.txt || fail "selfdoc extract did not give the section"

finish
