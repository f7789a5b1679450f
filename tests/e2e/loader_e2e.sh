#!/usr/bin/env bash
# tests/e2e/loader_e2e.sh - a document started through the dynamic loader (a common way round a
# noexec mount) finds its own file: it shows its text, not the self-check's warning about the
# loader.
#
# Usage: loader_e2e.sh BUILD_DIR [SOURCE_DIR]
set -uo pipefail

source "$(dirname "$0")/tmux_harness.sh"
stub="$build/selfdoc-viewer"
# The shipped stub is static and has no loader to be started by: the debug stub, the same
# viewer linked dynamically, stands in for it.
[[ -x "$build/selfdoc-viewer-debug" ]] && ! grep -q "ld-linux" "$stub" && stub="$build/selfdoc-viewer-debug"
tool="$build/selfdoc"
skip_unless_installed tmux python3
skip_unless_built "$stub" "$tool"

# The loader the stub names in its program header; none for a static stub.
loader=$(python3 - "$stub" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
if data[:4] != b"\x7fELF" or data[4] != 2:
    sys.exit()
phoff, = struct.unpack_from("<Q", data, 0x20)
size, count = struct.unpack_from("<HH", data, 0x36)
for i in range(count):
    kind, = struct.unpack_from("<I", data, phoff + i * size)
    if kind == 3:  # PT_INTERP
        offset, = struct.unpack_from("<Q", data, phoff + i * size + 8)
        length, = struct.unpack_from("<Q", data, phoff + i * size + 32)
        print(data[offset:offset + length].rstrip(b"\0").decode())
PY
)
[[ -n "$loader" && -x "$loader" ]] || skip "the stub names no dynamic loader that is here"

make_work
start_server

printf 'Shown through the loader.\n' >"$work/text.txt"
"$tool" build -o "$work/doc" --stub "$stub" "$work/text.txt" || fail_stop "the build failed"
chmod -x "$work/doc"  # as on a noexec mount: only the loader can start it

for start in "absolute:$work/doc" "relative:./doc"; do
  label="started as $loader ${start#*:}"
  pane=${start%%:*}
  (cd "$work" && run_in_pane "$pane" "$work/run-$pane" "$loader" "${start#*:}")
  if wait_screen "$pane" 'Shown through the loader'; then
    tmx send-keys -t "$pane" q
    check_ended "$pane" "$work/run-$pane" 0 "$label"
  else
    fail "$label: the text did not come"
    screen_of "$pane" >&2
  fi
  screen_has "$pane" 'self-verification' && fail "$label: the self-check's warning was shown"
  close_pane "$pane"
done

finish
