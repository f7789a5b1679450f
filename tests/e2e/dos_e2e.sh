#!/usr/bin/env bash
# tests/e2e/dos_e2e.sh - the DOS stub in DOSBox, screen for screen against the headless backend.
#
# Runs tests/e2e/dos_frames.py: a table of documents and key scripts, each run by the DOS test
# stub in a headless DOSBox and by build/tests/dos_frames; the frames files and any file that
# print to disk wrote must be identical. Without dosbox the test is skipped (exit code 77).
#
# Usage: dos_e2e.sh BUILD_DIR [SOURCE_DIR]
set -uo pipefail

build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v dosbox >/dev/null; then
  echo "dos_e2e: skipped: dosbox is not installed (scripts/install-deps.sh installs it)" >&2
  exit 77
fi
for program in "$build/selfdoc" "$build/selfdoc-dos.exe" "$build/selfdoc-dos-test.exe" \
  "$build/tests/dos_frames"; do
  if [[ ! -e "$program" ]]; then
    echo "dos_e2e: skipped: $program is not built" >&2
    exit 77
  fi
done
exec python3 "$here/dos_frames.py" "$build" "${2:-$here/../..}"
