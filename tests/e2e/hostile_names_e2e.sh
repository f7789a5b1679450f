#!/usr/bin/env bash
# tests/e2e/hostile_names_e2e.sh - a name made of terminal commands never reaches the terminal raw.
#
# The name sets the window title, writes the clipboard and clears the screen when printed as it
# stands. It is given to the tool as an input, an output, a document, a title, a manifest value,
# a colour and a command, and the viewer is started under it with a damaged document: every
# message must show it with visible escapes (\e, \x07) and hold no control byte but the line
# end, no C1 control and no bidirectional control; the viewer's pane keeps its title.
#
# Usage: hostile_names_e2e.sh BUILD_DIR [SOURCE_DIR]
set -uo pipefail

source "$(dirname "$0")/tmux_harness.sh"
stub="$build/selfdoc-viewer"
tool="$build/selfdoc"
skip_unless_installed tmux python3
skip_unless_built "$stub" "$tool" "$build/hostile_documents"
make_work
hostile=$'\e]0;PWNED\a\e]52;c;UFdORUQ=\a\e[2J'
shown='\e]0;PWNED\x07\e]52;c;UFdORUQ=\x07\e[2J'

# The file holds no byte a terminal takes as a command: controls other than the line end, DEL,
# C1 controls (raw or in UTF-8), bidirectional controls, or bytes that are not UTF-8.
check_clean() {
  local file=$1 label=$2 verdict
  verdict=$(python3 - "$file" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
bad = [b for b in data if (b < 32 and b != 10) or b == 127]
try:
    text = data.decode("utf-8")
except UnicodeDecodeError as e:
    print("not UTF-8 at byte %d" % e.start)
    sys.exit()
bad += [c for c in text if 0x80 <= ord(c) <= 0x9F or ord(c) in (0x61C, 0x200E, 0x200F)
        or 0x2028 <= ord(c) <= 0x202E or 0x2066 <= ord(c) <= 0x2069]
if bad:
    print("control bytes: %r" % bad[:8])
PY
)
  [[ -z "$verdict" ]] || {
    fail "$label: $verdict"
    sed 's/^/    /' "$file" | cat -v >&2
  }
}

cd "$work" || exit 1
printf 'Some text.\n' >plain.txt
printf 'Text under a hostile name.\n' >"$hostile.txt"
printf '[document]\ntitle = %s\n' "$hostile" >m.ini
printf '[plain.txt]\ntext-colors = %s\n' "$hostile" >colors.ini
"$tool" build --stub "$stub" -o doc plain.txt || fail "the plain build failed"

runs=(
  "an input's name as the title|build --stub $stub -o out $hostile.txt"
  "an output in a folder that is none|build --stub $stub -o $hostile/doc plain.txt"
  "a missing input|build --stub $stub -o out $hostile"
  "--title|build --stub $stub -o out --title $hostile plain.txt plain.txt"
  "a section title|build --stub $stub -o out $hostile=plain.txt"
  "--text-colors|build --stub $stub -o out --text-colors $hostile plain.txt"
  "a manifest title|build --stub $stub -o out --manifest m.ini plain.txt plain.txt"
  "a manifest colour|build --stub $stub -o out --manifest colors.ini plain.txt"
  "inspect of a missing file|inspect $hostile"
  "verify of a missing file|verify $hostile"
  "extract to a folder that is none|extract doc -o $hostile/out"
  "a command that is none|$hostile"
)
n=0
for run in "${runs[@]}"; do
  label=${run%%|*}
  # The hostile name holds no blank, so each run splits into its words at the blanks.
  IFS=' ' read -r -a args <<<"${run#*|}"
  out="$work/tool-$((++n))"
  "$tool" "${args[@]}" >"$out" 2>&1
  status=$?
  check_clean "$out" "selfdoc: $label"
  # A refusal names what it refuses; a build that took the name (a title made of it, its
  # controls replaced) may say nothing.
  [[ $status -eq 0 ]] || grep -qF -- "${shown%%;*}" "$out" || {
    fail "selfdoc: $label: the name is not shown escaped"
    cat -v "$out" >&2
  }
done

# The viewer under the hostile name, with a document that has no sections: one line naming its
# own file.
make_hostile_documents "$stub" "$work/docs" >/dev/null
cp "$work/docs/one-count-0" "$work/$hostile" && chmod +x "$work/$hostile"
start_server
run_in_pane viewer "$work/run" "$work/$hostile"
check_ended viewer "$work/run" 201 "the viewer under a hostile name"
check_clean "$work/run/err" "the viewer's error"
grep -qF -- "$shown: " "$work/run/err" || {
  fail "the viewer's error does not show its name escaped"
  cat -v "$work/run/err" >&2
}
title=$(tmx display-message -p -t viewer '#{pane_title}')
[[ $title != *PWNED* ]] || fail "the viewer's error set the terminal's title"
close_pane viewer

# The viewer names itself by the name it was run as, escaped: its --version and --help.
printf 'A document under a hostile name.\n' >"$work/named.txt"
"$tool" build --stub "$stub" -o "$work/named" "$work/named.txt" || fail "the named build failed"
cp "$work/named" "$work/$hostile.doc"
for option in --version --help; do
  "$work/$hostile.doc" "$option" >"$work/viewer$option" 2>&1
  check_clean "$work/viewer$option" "the viewer's $option"
  grep -qF -- "${shown%%;*}" "$work/viewer$option" || fail "the viewer's $option does not name it"
done

# A document's bytes are never written onto the terminal: build -o - and extract --raw refuse
# a terminal as standard output (a pipe or a file takes them).
# A document whose text holds the bytes of a title sequence (made byte by byte above).
cp "$work/docs/one-control-text" "$work/control"
for run in "build|build --stub $stub -o - $work/plain.txt" "extract|extract --raw $work/control"; do
  label="selfdoc ${run#*|} onto a terminal"
  pane=${run%%|*}
  IFS=' ' read -r -a args <<<"${run#*|}"
  run_in_pane "$pane" "$work/run-$pane" "$tool" "${args[@]}"
  check_ended "$pane" "$work/run-$pane" 1 "$label"
  grep -q '^selfdoc: standard output is a terminal; .* not written to one (give -o FILE)$' \
    "$work/run-$pane/err" || fail "$label: the message is $(cat -v "$work/run-$pane/err")"
  title=$(tmx display-message -p -t "$pane" '#{pane_title}')
  [[ $title != *HACKED* ]] || fail "$label: the terminal's title was set"
  close_pane "$pane"
done
"$tool" extract --raw "$work/control" | grep -q $'\e]2;HACKED' || fail "extract --raw into a pipe lost bytes"

finish
