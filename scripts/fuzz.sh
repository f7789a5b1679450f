#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each of them for a while.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   a campaign: every target (or those named) for SECONDS
#                                           each (default 300), on a corpus kept in
#                                           build-fuzz/fuzz/campaign/TARGET that grows from run
#                                           to run; inputs that break a target are written to
#                                           build-fuzz/fuzz/findings/
#   scripts/fuzz.sh --run BINARY SEEDS WORK SECONDS
#                                           one short run over a fresh copy of the seeds (what
#                                           ctest's fuzz.* tests do); the committed seeds are
#                                           never changed
#
# Environment: FUZZ_JOBS (parallel fuzzing processes per target, default 1), CXX/CC (default
# clang++/clang), BUILD_FUZZ (default build-fuzz).
set -uo pipefail

# The largest input each target is given: room for a 250-section table, a long text, a burst of
# keys.
max_len_of() {
  case "$(basename "$1")" in
    document_fuzz | document_tool_fuzz | document_diff_fuzz) echo 20000 ;;
    text_input_fuzz | markdown_fuzz) echo 8192 ;;
    text_input_long_fuzz) echo 4096 ;;
    *) echo 512 ;;
  esac
}

# The memory one input may take: generous, but for the long-text target small enough that a text
# whose lines are all kept before the limits are checked goes over it.
rss_limit_of() {
  case "$(basename "$1")" in
    text_input_long_fuzz) echo 640 ;;
    *) echo 2048 ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [[ "${1:-}" == "--run" ]]; then
  if [[ $# -ne 5 ]]; then
    echo "usage: fuzz.sh --run BINARY SEEDS WORK SECONDS" >&2
    exit 2
  fi
  binary=$2 seeds=$3 work=$4 seconds=$5
  rm -rf "$work"
  mkdir -p "$work/corpus"
  [[ -d "$seeds" ]] && cp -r "$seeds"/. "$work/corpus/"
  # -timeout: one input running this long is a hang; -rss_limit_mb: one growing without end;
  # -len_control=0: inputs may grow to -max_len at once instead of creeping up from a few bytes,
  # so that full-size documents and long texts are tried in a short run too.
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb="$(rss_limit_of "$binary")" \
    -len_control=0 \
    -max_len="$(max_len_of "$binary")" -artifact_prefix="$work/" -print_final_stats=1 \
    "$work/corpus" >"$work/log" 2>&1
  status=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$work/log" || true
  if [[ $status -ne 0 ]]; then
    # What broke, and the input that did it (libFuzzer names it in the log).
    grep -E -A 30 'ERROR|runtime error|property broken|Test unit written' "$work/log" | head -80
    echo "fuzz: $(basename "$binary") failed (status $status); log: $work/log" >&2
    exit 1
  fi
  echo "fuzz: $(basename "$binary") ran ${seconds}s without a finding"
  exit 0
fi

cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true
build=${BUILD_FUZZ:-build-fuzz}
cxx=${CXX:-clang++}
cc=${CC:-clang}
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz: $cxx not found; install clang (Debian: apt-get install clang)" >&2
  exit 1
fi
mkdir -p "$build"
if ! CC=$cc CXX=$cxx cmake -S . -B "$build" -G "${CMAKE_GENERATOR:-Ninja}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELFDOC_FUZZ=ON -DSELFDOC_TESTS=OFF \
  -DSELFDOC_WERROR=ON >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  exit 1
fi
cmake --build "$build" --target fuzz_targets --parallel "$(nproc 2>/dev/null || echo 2)" || exit 1

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for binary in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$binary")"); done
fi
jobs=${FUZZ_JOBS:-1}
findings="$build/fuzz/findings"
mkdir -p "$findings"
failed=0
for target in "${targets[@]}"; do
  binary="$build/fuzz/$target"
  corpus="$build/fuzz/campaign/$target"
  mkdir -p "$corpus"
  echo "== $target: ${seconds}s, $jobs job(s), corpus $corpus"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb="$(rss_limit_of "$binary")"
    -len_control=0
    -max_len="$(max_len_of "$binary")" -artifact_prefix="$findings/$target-")
  if [[ $jobs -gt 1 ]]; then options+=(-fork="$jobs" -ignore_crashes=1); fi
  if ! "$binary" "${options[@]}" "$corpus" "fuzz/corpus/$target" 2>"$build/fuzz/$target.log"; then
    failed=$((failed + 1))
    echo "fuzz: $target found a problem; see $build/fuzz/$target.log and $findings/" >&2
  fi
  grep -E '^Done [0-9]+ runs|^#[0-9]+: cov|^INFO: exiting' "$build/fuzz/$target.log" | tail -n 2
done
if ls "$findings"/* >/dev/null 2>&1; then
  echo "fuzz: findings in $findings/ (replay one: $build/fuzz/TARGET FILE)" >&2
  failed=$((failed + 1))
fi
[[ $failed -eq 0 ]]
