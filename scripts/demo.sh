#!/usr/bin/env bash
# Opens the bundled guide, a document built during the build, in this terminal.
set -euo pipefail
build=${1:-build}
guide="$build/selfdoc-guide"
if [[ ! -x "$guide" ]]; then
  echo "selfdoc: the guide document is not built yet ($guide); the viewer comes first." >&2
  exit 1
fi
exec "$guide"
