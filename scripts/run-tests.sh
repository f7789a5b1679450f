#!/usr/bin/env bash
# Builds and runs every test twice: a normal build, then one under AddressSanitizer and
# UndefinedBehaviorSanitizer. Ends with one line that counts the tests of both runs.
set -uo pipefail
cd "$(dirname "$0")/.."
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
jobs=$(nproc 2>/dev/null || echo 2)
passed=0
failed=0
status=0

run_suite() {
  local dir=$1; shift
  echo "== $dir: configure and build"
  mkdir -p "$dir"
  if ! cmake -S . -B "$dir" -DSELFDOC_WERROR=ON "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log"; status=1; failed=$((failed + 1)); return
  fi
  if ! cmake --build "$dir" --parallel "$jobs"; then
    status=1; failed=$((failed + 1)); return
  fi
  echo "== $dir: tests"
  local log="$dir/ctest.log"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 | tee "$log"
  [[ ${PIPESTATUS[0]} -eq 0 ]] || status=1
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [[ -z "$line" ]]; then
    status=1; failed=$((failed + 1)); return
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DSELFDOC_SANITIZE=ON

echo "Both builds (normal, sanitizers) counted together:"
echo "selfdoc: $passed passed, $failed failed"
[[ $failed -eq 0 && $status -eq 0 ]]
