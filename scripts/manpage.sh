#!/usr/bin/env bash
# Writes the manual page selfdoc.1 (and OUTPUT.gz, the installed form) with help2man: the tool's own --help, a COMMANDS section
# made from each command's --help, and the hand-written sections of docs/selfdoc.h2m.
#
# Usage: manpage.sh TOOL VERSION INCLUDE_FILE OUTPUT
set -euo pipefail

tool=$1
version=$2
include=$3
output=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/selfdoc-manpage.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The commands are those the top-level help lists under "Subcommands:" (hidden ones are not).
commands=$("$tool" --help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')
[[ -n "$commands" ]] || { echo "manpage.sh: $tool --help lists no commands" >&2; exit 1; }

# One command's help as roff: its usage line as a subheading, the description, then each
# option as a tagged paragraph. The help flag every command has is left out.
to_roff() {
  awk -v q="'" '
    # Backslashes and hyphens escaped, and a leading dot or quote kept from reading as a request.
    function roff(s,    out, i, c) {
      out = ""
      for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        if (c == "\\") c = "\\e"
        else if (c == "-") c = "\\-"
        out = out c
      }
      c = substr(out, 1, 1)
      if (c == "." || c == q) out = "\\&" out
      return out
    }
    /^Usage: / { sub(/^Usage: /, ""); usage = $0; next }
    /^Positionals:$/ { positional = 1; next }
    /^Options:$/ { positional = 0; next }
    /^$/ { next }
    # "  -o,--output TEXT REQUIRED   what it is": the names, the value type, then the text.
    /^  / {
      line = $0
      sub(/^ +/, "", line)
      split(line, part, /  +/)
      if (part[1] ~ /^-h,--help/) next
      tag = part[1]
      desc = substr(line, length(tag) + 1)
      sub(/^ +/, "", desc)
      n = split(tag, word, " ")
      if (positional) {
        out = "\\fI" roff(word[1]) "\\fR"
        if (word[n] == "...") out = out "..."
      } else {
        out = "\\fB" roff(word[1]) "\\fR"
        for (i = 2; i <= n; i++)
          if (word[i] == "REQUIRED") desc = "(required) " desc
          else out = out " \\fI" roff(word[i]) "\\fR"
      }
      options = options ".TP\n" out "\n" roff(desc) "\n"
      next
    }
    { description = description roff($0) "\n" }
    END {
      printf ".SS \"%s\"\n%s%s", roff(usage), description, options
    }'
}

{
  echo "[COMMANDS]"
  for command in $commands; do
    "$tool" "$command" --help | to_roff
  done
} >"$work/commands.h2m"

# --version-string keeps the stub line of --version (a path on the building machine) out of
# the page. The help holds UTF-8 (the backdrop character), which help2man turns into "?" in
# the C locale.
help2man --locale=C.UTF-8 --no-info --no-discard-stderr --version-string="$version" \
  --name "build, inspect, extract and verify self-displaying documents" \
  --include "$work/commands.h2m" --include "$include" --output "$output" "$tool"
gzip -9 -n -c "$output" >"$output.gz"
