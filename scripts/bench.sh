#!/usr/bin/env bash
# Builds an optimised tree with the benchmarks and runs them: the decoder micro-benchmark, then
# the viewer against the pager in a pseudo-terminal (with the instructions of each key counted
# by callgrind, where valgrind is installed), the static stub against the dynamic one, the DOS
# program's start in DOSBox, and the authoring tool on the machine's real texts. Arguments go to
# bench/pty_bench.py (e.g. --runs 11, --dump DIR). Without the viewer and the authoring tool in the build, the pager is measured
# against itself, which checks the harness.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BENCH_BUILD:-build-bench}
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}

mkdir -p "$dir"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELFDOC_BENCH=ON -DSELFDOC_TESTS=OFF \
  >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" --parallel "$(nproc 2>/dev/null || echo 2)" >/dev/null

echo "== decoder: DecodeSection over a full 50000-byte block"
"$dir/bench/decoder_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo
echo "== viewer and pager in an 80 x 25 pseudo-terminal"
args=()
if [[ -x "$dir/selfdoc" && -x "$dir/selfdoc-viewer" ]]; then
  args+=(--selfdoc "$dir/selfdoc")
  # The shipped stub with its symbols, which callgrind needs to find the wait for a key.
  unstripped="$dir/stub-linux-x86_64/selfdoc-viewer.unstripped"
  if command -v valgrind >/dev/null && [[ -e $unstripped ]]; then
    args+=(--callgrind "$unstripped")
  else
    echo "(no instruction counts: valgrind is not installed, or $unstripped is missing)"
  fi
else
  echo "(no viewer or authoring tool in $dir: the pager against itself)"
fi
python3 bench/pty_bench.py "${args[@]}" "$@"
# The shipped static stub against the dynamic one of the same sources (selfdoc-viewer-debug);
# BENCH_OLD_STUB adds another, such as a stub of an earlier version.
if [[ -x "$dir/selfdoc" && -x "$dir/selfdoc-viewer" && -x "$dir/selfdoc-viewer-debug" ]]; then
  echo
  echo "== the static stub against the dynamic one"
  stubs=(--stub "static=$dir/selfdoc-viewer" --stub "dynamic=$dir/selfdoc-viewer-debug")
  [[ -n ${BENCH_OLD_STUB:-} ]] && stubs+=(--stub "old=$BENCH_OLD_STUB")
  python3 bench/stub_bench.py --selfdoc "$dir/selfdoc" "${stubs[@]}"
fi
# DOSBox's start to the DOS program's first frame, against DOSBox running a program without work,
# and the program's emulated time to its first frame at a fixed cycle count.
echo
echo "== the DOS program in a headless DOSBox"
if ! command -v dosbox >/dev/null; then
  echo "(skipped: dosbox is not installed; scripts/install-deps.sh installs it)"
elif [[ ! -x "$dir/selfdoc" || ! -e "$dir/selfdoc-dos-test.exe" || ! -e "$dir/dos/NOTHING.COM" ||
  ! -e "$dir/dos/CLOCK.COM" ]]
then
  echo "(skipped: no DOS test stub, NOTHING.COM, CLOCK.COM or authoring tool in $dir)"
else
  python3 bench/dos_bench.py --build "$dir"
fi
# The authoring tool on the real texts of this machine, its instructions per line against
# generated prose (bench/tool_bench.py; without valgrind, CPU times).
echo
echo "== the authoring tool on the real texts, per line against prose"
if [[ ! -x "$dir/selfdoc" ]]; then
  echo "(skipped: no authoring tool in $dir)"
else
  texts=$(mktemp -d "${TMPDIR:-/tmp}/selfdoc-bench-texts.XXXXXX")
  if bash scripts/real-texts.sh "$dir" "$texts" >"$texts/real-texts.log" 2>&1; then
    python3 bench/tool_bench.py --selfdoc "$dir/selfdoc" --texts "$texts/texts"
  else
    echo "(skipped: scripts/real-texts.sh failed; see its output)"
    cat "$texts/real-texts.log"
  fi
  rm -rf "$texts"
fi
