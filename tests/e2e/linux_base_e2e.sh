#!/usr/bin/env bash
# tests/e2e/linux_base_e2e.sh - the freestanding Linux base's own test
# (tests/platform/linux/sys/base_test.cpp), built beside each Linux stub, run on each target: the
# aarch64 one under qemu-aarch64-static. Usage: linux_base_e2e.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
make_work
ran=0
for target in linux-x86_64 linux-aarch64; do
  test_program="$build/stub-$target/selfdoc-base-test"
  [[ -x $test_program ]] || continue
  runner=()
  if [[ $target == linux-aarch64 && $(uname -m) != aarch64 ]]; then
    qemu=$(command -v qemu-aarch64-static || true)
    if [[ -z $qemu ]]; then
      echo "$name: $target left out: no qemu-aarch64-static" >&2
      continue
    fi
    runner=("$qemu")
  elif [[ $target == linux-x86_64 && $(uname -m) != x86_64 ]]; then
    continue
  fi
  # The test wants an empty folder of its own on each target.
  mkdir "$work/$target"
  status=0
  "${runner[@]}" "$test_program" "$work/$target" || status=$?
  [[ $status -eq 0 ]] || fail_stop "$target failed"
  ran=$((ran + 1))
done
[[ $ran -ne 0 ]] || skip "no base test built for this machine"
finish
