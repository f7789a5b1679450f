#!/usr/bin/env bash
# Writes the manual page selfdoc.1 (and OUTPUT.gz, the installed form) from the hand-written
# page docs/selfdoc.1, with the version put in. tests/e2e/manpage_e2e.sh checks that the page
# describes every option the tool's --help lists.
#
# Usage: manpage.sh VERSION PAGE OUTPUT
set -euo pipefail

version=${1:?usage: manpage.sh VERSION PAGE OUTPUT}
page=${2:?usage: manpage.sh VERSION PAGE OUTPUT}
output=${3:?usage: manpage.sh VERSION PAGE OUTPUT}

# The page's own first comment lines are for its editors, not for the installed page.
sed -e "s/@VERSION@/$version/g" -e '1,/^\.TH /{/^\.\\"/d}' "$page" >"$output.new"
mv "$output.new" "$output"
gzip -9 -n -c "$output" >"$output.gz"
