#!/usr/bin/env bash
# Checks the tree's formatting and runs the lint, then builds and runs every test twice: a normal
# build (configured as `make` configures it, so that build/ is shared), then one under
# AddressSanitizer and UndefinedBehaviorSanitizer; then a third build with clang's libFuzzer that
# runs each fuzz target for a few seconds (scripts/fuzz.sh runs a longer campaign). Ends with one
# line that counts the tests of all runs.
#
# scripts/install-deps.sh installs everything the tests need, so here a test that is skipped
# (an e2e script that exits 77) or a build that cannot be made counts as a failure.
set -uo pipefail
cd "$(dirname "$0")/.."
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
# SELFDOC_JOBS: how many compile and test jobs at once (default: every processor).
jobs=${SELFDOC_JOBS:-$(nproc 2>/dev/null || echo 2)}
passed=0
failed=0
status=0

run_suite() {
  local dir=$1; shift
  # SUITE_TARGET: build only that target (and what it needs) rather than everything.
  local build_args=()
  [[ -n ${SUITE_TARGET:-} ]] && build_args=(--target "$SUITE_TARGET")
  echo "== $dir: configure and build"
  mkdir -p "$dir"
  if ! bash scripts/configure.sh "$dir" "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log"; status=1; failed=$((failed + 1)); return
  fi
  if ! cmake --build "$dir" --parallel "$jobs" "${build_args[@]}"; then
    status=1; failed=$((failed + 1)); return
  fi
  echo "== $dir: tests"
  local log="$dir/ctest.log"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 | tee "$log"
  [[ ${PIPESTATUS[0]} -eq 0 ]] || status=1
  local line total bad skipped
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [[ -z "$line" ]]; then
    status=1; failed=$((failed + 1)); return
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  # CTest counts a skipped test among the passed ones and lists it under "did not run".
  skipped=$(sed -n '/The following tests did not run:/,$p' "$log" |
    grep -cE '^\s*[0-9]+ - .*\((Skipped|Disabled|Not Run)\)$')
  if [[ $skipped -gt 0 ]]; then
    echo "== $dir: $skipped test(s) did not run; each counts as failed here" \
      "(scripts/install-deps.sh installs what they need)"
    status=1
  fi
  passed=$((passed + total - bad - skipped))
  failed=$((failed + bad + skipped))
}

# Runs one check of the tree (no build needed) and counts it as one test.
run_check() {
  local label=$1; shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "== checks: $label failed"
    status=1; failed=$((failed + 1))
  fi
}

echo "== checks: format and lint"
run_check format bash scripts/check-format.sh
run_check lint python3 scripts/lint.py

run_suite build
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DSELFDOC_SANITIZE=ON

# The fuzz smoke needs clang and its libFuzzer runtime; without them it cannot run, which counts
# as a failure like any other skipped test.
fuzzer_available() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
  local ok=$?
  rm -rf "$probe"
  return $ok
}
if fuzzer_available; then
  SUITE_TARGET=fuzz_targets run_suite build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSELFDOC_FUZZ=ON -DSELFDOC_TESTS=OFF
else
  echo "== build-fuzz: not run: clang++ with libFuzzer not found (scripts/install-deps.sh)"
  status=1; failed=$((failed + 1))
fi

echo "All builds (normal, sanitizers, fuzz smoke) counted together:"
echo "selfdoc: $passed passed, $failed failed"
[[ $failed -eq 0 && $status -eq 0 ]]
