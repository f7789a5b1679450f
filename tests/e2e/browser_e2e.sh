#!/usr/bin/env bash
# tests/e2e/browser_e2e.sh - web documents in headless Chromium, screen for screen against the
# headless backend.
#
# Runs tests/e2e/browser_frames.py: documents built with --target html, opened from file:// in
# headless Chromium driven through its DevTools protocol, and the same key files run through
# build/tests/dos_frames; the frames, the downloads, a screenshot and the page's text are
# checked. Without Chromium the test is skipped (exit code 77).
#
# Usage: browser_e2e.sh BUILD_DIR [SOURCE_DIR]
set -uo pipefail

source "$(dirname "$0")/tmux_harness.sh"
[[ -x /usr/lib/chromium/chromium ]] || command -v chromium >/dev/null ||
  skip "chromium is not installed (scripts/install-deps.sh installs it)"
for program in "$build/selfdoc" "$build/selfdoc-html.html" "$build/tests/dos_frames"; do
  [[ -e "$program" ]] || skip "$program is not built"
done
exec python3 "$here/browser_frames.py" "$build" "$source_dir"
