#!/usr/bin/env bash
# Configures a build folder with the options every build of the tree shares, so that `make`
# (and `make demo`) and the test command make the same build/ and the second reuses the first.
# Usage: configure.sh DIR [CMAKE_ARGS...]; later arguments override the shared ones.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:?usage: configure.sh DIR [CMAKE_ARGS...]}
shift
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
exec cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELFDOC_WERROR=ON "$@"
