#!/usr/bin/env bash
# tests/e2e/real_texts_e2e.sh - every real text on the machine builds into a sound document
# (scripts/real-texts.sh), and a manual page and a long changelog open on a contents menu of
# their own headings in a real terminal.
#
# Runs in a tmux server of its own (80 x 25), which the trap always takes down.
# Arguments: BUILD_DIR SOURCE_DIR.
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
command -v tmux >/dev/null 2>&1 || fail_stop "tmux is needed (scripts/install-deps.sh)"
make_work

bash "$source_dir/scripts/real-texts.sh" "$build" "$work" ||
  fail_stop "not every real text built into a sound document (above)"

expect_text() { wait_text e2e "$1" 20 || fail_stop "the screen never showed \"$1\""; }

# Opens the document and checks that its contents menu shows the titles.
expect_menu() {
  local doc=$1
  shift
  open_pane_with_status e2e "$work/status" "LC_ALL=C.UTF-8 '$doc'"
  expect_text "Enter to Choose.  Esc to Quit."
  local title
  for title; do expect_text "$title"; done
  tmx send-keys -t e2e Escape
  wait_file "$work/status" 20 || fail_stop "$doc did not end after Esc on the menu"
  close_pane e2e
}

start_server
expect_menu "$work/docs/bash(1).doc" "Bash(1)" NAME SYNOPSIS DESCRIPTION OPTIONS
# The changelog's first two entries, "coreutils (9.1-1)" and the one before, are the first
# two titles of its menu.
mapfile -t entries < <(grep -E '^coreutils \(' "$work/texts/coreutils-changelog.Debian" |
  head -n 2 | sed -E 's/^(coreutils \([^)]*\)).*/\1/')
[[ ${#entries[@]} -eq 2 ]] || fail_stop "coreutils' changelog has not two entries"
expect_menu "$work/docs/coreutils-changelog.Debian.doc" "${entries[@]}"
finish
