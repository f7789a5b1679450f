#!/usr/bin/env bash
# tests/e2e/dos_e2e.sh - the DOS stub in DOSBox, screen for screen against the headless backend.
#
# Runs tests/e2e/dos_frames.py: a table of documents and key scripts, each run by the DOS test
# stub in a headless DOSBox and by build/tests/dos_frames; the frames files and any file that
# print to disk wrote must be identical. Without dosbox the test is skipped (exit code 77).
#
# Usage: dos_e2e.sh BUILD_DIR [SOURCE_DIR]
set -uo pipefail

source "$(dirname "$0")/tmux_harness.sh"
command -v dosbox >/dev/null ||
  skip "dosbox is not installed (scripts/install-deps.sh installs it)"
for program in "$build/selfdoc" "$build/selfdoc-dos.exe" "$build/selfdoc-dos-test.exe" \
  "$build/tests/dos_frames"; do
  [[ -e "$program" ]] || skip "$program is not built"
done
exec python3 "$here/dos_frames.py" "$build" "$source_dir"
