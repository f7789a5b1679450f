#!/usr/bin/env bash
# tests/e2e/windows_e2e.sh - documents for Windows and for any PC, under Wine and in DOSBox.
#
# Runs tests/e2e/windows_frames.py: a table of documents and key scripts, each built with
# --target pc on the combined test stub and run in a headless DOSBox, under Wine and by
# build/tests/dos_frames; the frames, exit codes and files of print to disk must be identical.
# Then the shipping stubs' text output under Wine. Without Wine or DOSBox, or without the
# Windows stubs (no mingw-w64), the test is skipped (exit code 77).
#
# Usage: windows_e2e.sh BUILD_DIR [SOURCE_DIR]
set -uo pipefail

source "$(dirname "$0")/tmux_harness.sh"
# Debian's wine64 package puts its loader in /usr/lib/wine; the wine package adds wine to PATH.
wine=$(command -v wine64 || command -v wine || true)
[[ -z "$wine" && -x /usr/lib/wine/wine64 ]] && wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || true)
[[ -z "$wineserver" && -x /usr/lib/wine/wineserver ]] && wineserver=/usr/lib/wine/wineserver
[[ -n "$wine" && -n "$wineserver" ]] ||
  skip "Wine is not installed (scripts/install-deps.sh installs wine64)"
command -v dosbox >/dev/null ||
  skip "dosbox is not installed (scripts/install-deps.sh installs it)"
for program in "$build/selfdoc" "$build/selfdoc-windows.exe" "$build/selfdoc-pc.exe" \
  "$build/selfdoc-pc-test.exe" "$build/tests/dos_frames"; do
  [[ -e "$program" ]] || skip "$program is not built"
done
exec python3 "$here/windows_frames.py" "$build" "$source_dir" "$wine" "$wineserver"
