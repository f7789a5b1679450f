#!/usr/bin/env bash
# tests/e2e/hostile_e2e.sh - damaged and hostile documents through the real viewer in tmux.
#
# Every case of tests/e2e/hostile_documents.cpp is appended to the viewer stub and run in an
# 80 x 25 pane: it is shown, or refused with one line on standard error and a non-zero status;
# no signal ends it, a sanitizer build reports nothing, and the terminal is given back as it
# was. The test command runs this script in the sanitizer build too, where the stub checks every
# access.
#
# Usage: hostile_e2e.sh BUILD_DIR [SOURCE_DIR]
set -uo pipefail

source "$(dirname "$0")/tmux_harness.sh"
skip_unless_installed tmux
stub="$build/selfdoc-viewer"
skip_unless_built "$stub" "$build/hostile_documents"
make_work
start_server

readonly kHint='Esc to Quit'

run_case() {
  local doc=$1 expect=$2 detail=$3
  local case_name
  case_name=$(basename "$doc")
  local label=$case_name
  local pane="c$((++case_number))"
  local dir="$work/run/$pane"
  run_in_pane "$pane" "$dir" "$doc"
  case "$expect" in
    text)
      if wait_screen "$pane" "$detail"; then
        row_of "$pane" 25 | grep -q 'Top=' || fail "$label: row 25 is not the status line"
        check_case_screen "$pane" "$case_name" "$label"
      else
        fail "$label: the text ($detail) was not shown"
        screen_of "$pane" >&2
      fi
      tmx send-keys -t "$pane" q
      check_ended "$pane" "$dir" 0 "$label"
      ;;
    menu | empty)
      if wait_screen "$pane" "$kHint"; then
        if [[ $expect == menu ]] && ! wait_screen "$pane" "$detail" 1; then
          fail "$label: the menu does not show $detail"
        fi
        check_case_screen "$pane" "$case_name" "$label"
        if [[ $expect == empty ]]; then
          tmx send-keys -t "$pane" Enter
          wait_screen "$pane" "$detail" || fail "$label: the chosen section is not $detail"
          tmx send-keys -t "$pane" q
          wait_screen "$pane" "$kHint" || fail "$label: the menu did not come back"
        fi
      else
        fail "$label: the contents menu was not shown"
        screen_of "$pane" >&2
      fi
      tmx send-keys -t "$pane" Escape
      check_ended "$pane" "$dir" 0 "$label"
      ;;
    refused)
      local code=${detail%%|*} message=${detail#*|}
      check_ended "$pane" "$dir" "$code" "$label"
      local lines
      lines=$(wc -l <"$dir/err")
      [[ $lines -eq 1 ]] || fail "$label: $lines lines on standard error, expected one"
      grep -Eq "^$(basename "$doc"): .*$message" "$dir/err" ||
        fail "$label: the message is not about '$message': $(head -c 300 "$dir/err")"
      ;;
    warning)
      wait_screen "$pane" 'has failed the self-verification test' ||
        fail "$label: the self-check's warning was not shown"
      tmx send-keys -t "$pane" Enter
      check_ended "$pane" "$dir" 0 "$label"
      ;;
    *)
      fail "$label: unknown expectation $expect"
      ;;
  esac
  close_pane "$pane"
}

# Checks of single cases beyond their pattern.
check_case_screen() {
  local pane=$1 case_name=$2 label=$3
  case "$case_name" in
    one-control-text)
      # Each line on its own row, from its first glyph: no byte moved the cursor or cleared.
      local i
      for i in 1 2 3 4 5 6 7; do
        row_of "$pane" "$i" | grep -q "^T$i " || fail "$label: row $i is not line T$i"
      done
      row_of "$pane" 2 | grep -q '^T2 ←\[2J←\[H end' || fail "$label: line T2 lost its glyphs"
      ;;
    one-lines-790 | one-lines-791)
      # The last page ends on line 790; a 791st line is not kept.
      tmx send-keys -t "$pane" End
      wait_screen "$pane" 'Top= 767/790' || fail "$label: End did not show lines 767 to 790"
      row_of "$pane" 24 | grep -q '^Line 790 of the hostile test' || fail "$label: row 24 is not line 790"
      ;;
    multi-250)
      tmx send-keys -t "$pane" End Enter
      wait_screen "$pane" '^Text of section 250' || fail "$label: section 250 was not shown"
      tmx send-keys -t "$pane" q
      wait_screen "$pane" "$kHint" || fail "$label: the menu did not come back"
      ;;
    multi-control-titles)
      screen_of "$pane" | grep -q 'S2 ←\[2J←\[?1049l¢' || fail "$label: title S2 lost its glyphs"
      ;;
  esac
}

case_number=0
docs="$work/docs"
make_hostile_documents "$stub" "$docs" >"$work/table"
while IFS=$'\t' read -r case_name expect detail; do
  run_case "$docs/$case_name" "$expect" "$detail"
done <"$work/table"
echo "$name: $(wc -l <"$work/table") cases run"
finish
