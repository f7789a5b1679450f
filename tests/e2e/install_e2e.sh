#!/usr/bin/env bash
# tests/e2e/install_e2e.sh - an installed selfdoc: `cmake --install` into a throw-away prefix,
# then a document built in another folder with the installed tool and no options, shown in a
# real terminal (tmux, 80 x 25) and left with Q. The build tree's tool keeps working too.
#
# Usage: install_e2e.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
for program in "$build/selfdoc" "$build/selfdoc-viewer"; do
  if [[ ! -x "$program" ]]; then
    echo "install_e2e: skipped: $program is not built" >&2
    exit 0
  fi
done
if ! command -v tmux >/dev/null 2>&1; then
  echo "install_e2e: skipped: tmux is not installed" >&2
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/install-e2e.XXXXXX")
work=$(cd "$work" && pwd -P)
socket="selfdoc-install-e2e-$$"
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

failures=0
fail() {
  echo "install_e2e: FAIL: $*" >&2
  failures=$((failures + 1))
}

# The install: the tool, the stub where the tool looks for it (byte for byte as built: its size
# is stamped into it), the manual page when help2man made one, and the guide.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; exit 1; }
tool="$prefix/bin/selfdoc"
stub="$prefix/lib/selfdoc/selfdoc-viewer"
[[ -x "$tool" ]] || fail "bin/selfdoc is not installed"
[[ -x "$stub" ]] || fail "lib/selfdoc/selfdoc-viewer is not installed"
cmp -s "$stub" "$build/selfdoc-viewer" || fail "the installed stub differs from the built one"
if [[ -f "$build/selfdoc.1" ]]; then
  [[ -f "$prefix/share/man/man1/selfdoc.1.gz" ]] || fail "the manual page is not installed"
fi
if [[ -f "$build/selfdoc-guide" ]]; then
  [[ -x "$prefix/share/doc/selfdoc/selfdoc-guide" ]] || fail "the guide is not installed"
fi
[[ $failures -eq 0 ]] || exit 1

size=$(stat -c %s "$stub")
version=$("$tool" --version)
grep -qxF "viewer stub: $stub ($size bytes, DocumentOffset $size)" <<<"$version" ||
  fail "--version does not name the installed stub: $version"

# A document built from another folder, by relative names, with no options at all.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
printf '%s\n' "Installed selfdoc, first line" "The second line of the text" "The last line" \
  >first.txt
"$tool" build -o first.exe first.txt || fail "the installed tool did not build the document"
[[ -x first.exe ]] || { fail "no document was written"; exit 1; }
cmp -s -n "$size" first.exe "$stub" || fail "the document does not begin with the installed stub"

# The build tree's tool still finds the stub beside itself.
"$build/selfdoc" build -o from-build.exe first.txt ||
  fail "the build tree's tool did not build the document"
"$build/selfdoc" verify from-build.exe >/dev/null || fail "the build tree's document is not sound"

tmx() { tmux -L "$socket" "$@"; }
screen() { tmx capture-pane -p -t e2e; }
row() { screen | sed -n "${1}p"; }
wait_for() {
  local pattern=$1 i
  for i in $(seq 1 50); do
    if screen | grep -Eq -- "$pattern"; then return 0; fi
    sleep 0.1
  done
  return 1
}

tmx -f /dev/null start-server \; set-option -g status off \; \
  new-session -d -s e2e -x 80 -y 25 -c "$work/elsewhere" \
  "env TERM=xterm-256color sh -c './first.exe; echo \"exit status \$?\"; sleep 60'"

if wait_for '^Installed selfdoc, first line'; then
  [[ "$(row 1)" == "Installed selfdoc, first line"* ]] || fail "row 1 is not the first line"
  [[ "$(row 2)" == "The second line of the text"* ]] || fail "row 2 is not the second line"
  [[ "$(row 3)" == "The last line"* ]] || fail "row 3 is not the last line"
  row 25 | grep -q 'Top= 1/3' || fail "the status line does not show line 1 of 3"
else
  fail "the document's first screen did not appear"
fi
tmx send-keys -t e2e q
wait_for '^exit status ' || fail "the viewer did not end on Q"
screen | grep -q '^exit status 0$' || fail "the exit status is not 0"

if [[ $failures -ne 0 ]]; then
  echo "--- screen:" >&2
  screen >&2 || true
  echo "install_e2e: $failures check(s) failed" >&2
  exit 1
fi
echo "install_e2e: passed"
