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
# A long manual page is cut at its sections and subsections, packed into sections of up to
# 790 lines.
expect_menu "$work/docs/bash(1).doc" "Bash(1)" NAME "Special Parameters" REDIRECTION \
  "SHELL BUILTIN COMMANDS"
# The changelog's first entry, "coreutils (9.1-1)", is the first title of its menu.
entry=$(grep -m 1 -E '^coreutils \(' "$work/texts/coreutils-changelog.Debian" |
  sed -E 's/^(coreutils \([^)]*\)).*/\1/')
[[ -n $entry ]] || fail_stop "coreutils' changelog has no entry"
expect_menu "$work/docs/coreutils-changelog.Debian.doc" "$entry"
# gzip's changelog (3,000 lines of dated entries) makes a handful of sections of up to 790
# lines, not one an entry.
sections=$("$build/selfdoc" inspect "$work/docs/gzip-changelog.doc" | grep -c '^section ')
longest=$("$build/selfdoc" inspect "$work/docs/gzip-changelog.doc" |
  sed -nE 's/^  lines: ([0-9]+)$/\1/p' | sort -n | tail -n 1)
if [[ $sections -lt 3 || $sections -gt 6 || $longest -gt 790 ]]; then
  fail "gzip's changelog made $sections sections, the longest of $longest lines"
fi
finish
