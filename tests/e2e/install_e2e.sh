#!/usr/bin/env bash
# tests/e2e/install_e2e.sh - an installed selfdoc: `cmake --install` into a throw-away prefix,
# then a document built in another folder with the installed tool and no options, shown in a
# real terminal (tmux, 80 x 25) and left with Q. The build tree's tool keeps working too.
#
# Usage: install_e2e.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
skip_unless_built "$build/selfdoc" "$build/selfdoc-viewer"
skip_unless_installed tmux
make_work

# The install: the tool, the stub where the tool looks for it (byte for byte as built: its size
# is stamped into it), the manual page, and the guide.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail_stop "cmake --install failed"; }
tool="$prefix/bin/selfdoc"
stub="$prefix/lib/selfdoc/selfdoc-viewer"
[[ -x "$tool" ]] || fail "bin/selfdoc is not installed"
[[ -x "$stub" ]] || fail "lib/selfdoc/selfdoc-viewer is not installed"
cmp -s "$stub" "$build/selfdoc-viewer" || fail "the installed stub differs from the built one"
if [[ -f "$build/selfdoc-viewer-aarch64" ]]; then
  cmp -s "$prefix/lib/selfdoc/selfdoc-viewer-aarch64" "$build/selfdoc-viewer-aarch64" ||
    fail "the installed aarch64 stub differs from the built one"
fi
if [[ -f "$build/selfdoc.1" ]]; then
  [[ -f "$prefix/share/man/man1/selfdoc.1.gz" ]] || fail "the manual page is not installed"
fi
if [[ -f "$build/selfdoc-guide" ]]; then
  [[ -x "$prefix/share/doc/selfdoc/selfdoc-guide" ]] || fail "the guide is not installed"
fi
[[ $failures -eq 0 ]] || finish

size=$(stat -c %s "$stub")
version=$("$tool" --version)
grep -qxF "linux-x86_64 (default): $stub ($size bytes, DocumentOffset $size)" <<<"$version" ||
  fail "--version does not name the installed stub: $version"
if [[ -f "$build/selfdoc-viewer-aarch64" ]]; then
  arm="$prefix/lib/selfdoc/selfdoc-viewer-aarch64"
  arm_size=$(stat -c %s "$arm")
  grep -qxF "linux-aarch64: $arm ($arm_size bytes, DocumentOffset $arm_size)" <<<"$version" ||
    fail "--version does not name the installed aarch64 stub: $version"
fi

# A document built from another folder, by relative names, with no options at all.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
printf '%s\n' "Installed selfdoc, first line" "The second line of the text" "The last line" \
  >first.txt
"$tool" build -o first.exe first.txt || fail "the installed tool did not build the document"
[[ -x first.exe ]] || fail_stop "no document was written"
cmp -s -n "$size" first.exe "$stub" || fail "the document does not begin with the installed stub"

# The build tree's tool still finds the stub beside itself.
"$build/selfdoc" build -o from-build.exe first.txt ||
  fail "the build tree's tool did not build the document"
"$build/selfdoc" verify from-build.exe >/dev/null || fail "the build tree's document is not sound"

start_server
open_pane_with_status e2e "$work/status" ./first.exe -c "$work/elsewhere"

if wait_screen e2e '^Installed selfdoc, first line'; then
  [[ "$(row_of e2e 1)" == "Installed selfdoc, first line"* ]] || fail "row 1 is not the first line"
  [[ "$(row_of e2e 2)" == "The second line of the text"* ]] || fail "row 2 is not the second line"
  [[ "$(row_of e2e 3)" == "The last line"* ]] || fail "row 3 is not the last line"
  row_of e2e 25 | grep -q 'Top= 1/3' || fail "the status line does not show line 1 of 3"
else
  fail "the document's first screen did not appear"
fi
tmx send-keys -t e2e q
expect_status "$work/status" 0 "the viewer after Q" 10
finish
