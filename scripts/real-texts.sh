#!/usr/bin/env bash
# Builds every real text a fresh Debian machine holds into a document, with no option, and
# runs `selfdoc verify` on each: all of /usr/share/common-licenses, the rendered manual pages
# of a dozen commands, and the READMEs, NEWS, THANKS and changelogs of a dozen packages.
#
#   scripts/real-texts.sh BUILD_DIR [WORK_DIR]
#
# The texts and documents go to WORK_DIR (default: a temporary folder, removed at the end).
# scripts/install-deps.sh installs the packages these texts come from. A text that is missing
# is a failure, never a skip: a machine whose dpkg leaves out manual pages or documentation
# (a path-exclude in /etc/dpkg/dpkg.cfg.d/) cannot run this check until install-deps.sh has put
# them back. Exit status 0 only when every text was found, built and verified.
set -uo pipefail

build=$(cd "${1:?usage: real-texts.sh BUILD_DIR [WORK_DIR]}" && pwd)
selfdoc="$build/selfdoc"
[[ -x "$selfdoc" ]] || { echo "real-texts: $selfdoc is not built" >&2; exit 1; }
if [[ -n "${2:-}" ]]; then
  work=$2
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/selfdoc-real-texts.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/texts" "$work/docs"

# The commands whose manual pages are rendered, and the packages whose documentation is read.
commands=(ls cp tar grep sed find bash make man less ssh dpkg)
packages=(coreutils tar grep sed findutils bash make man-db less openssh-client dpkg tmux gzip)

missing=0
note_missing() {
  echo "real-texts: MISSING: $*" >&2
  missing=$((missing + 1))
}

for licence in /usr/share/common-licenses/*; do
  [[ -f "$licence" ]] && cp "$licence" "$work/texts/"
done
[[ -e /usr/share/common-licenses/GPL-3 ]] || note_missing "/usr/share/common-licenses (base-files)"

for command in "${commands[@]}"; do
  page="$work/texts/$command(1)"
  if ! MANWIDTH=80 MAN_KEEP_FORMATTING= man -P cat "$command" >"$page" 2>"$work/man.err" ||
    [[ ! -s "$page" ]]; then
    rm -f "$page"
    note_missing "the manual page of $command ($(head -n 1 "$work/man.err"))"
  fi
done

for package in "${packages[@]}"; do
  found=0
  for file in /usr/share/doc/"$package"/{README,NEWS,THANKS,changelog,CHANGES}*; do
    [[ -f "$file" ]] || continue
    name="$package-$(basename "$file" .gz)"
    case "$file" in
      *.gz) gunzip -c "$file" >"$work/texts/$name" ;;
      *) cp "$file" "$work/texts/$name" ;;
    esac
    found=$((found + 1))
  done
  [[ $found -gt 0 ]] || note_missing "the documentation of $package in /usr/share/doc/$package"
done

built=0
failed=0
for text in "$work/texts"/*; do
  doc="$work/docs/$(basename "$text").doc"
  if ! "$selfdoc" build -o "$doc" "$text" 2>"$work/build.err"; then
    echo "real-texts: FAILED: selfdoc build -o DOC '$text':" >&2
    sed 's/^/  /' "$work/build.err" | head -n 20 >&2
    failed=$((failed + 1))
    continue
  fi
  if ! "$selfdoc" verify "$doc" >"$work/verify.out" 2>&1; then
    echo "real-texts: FAILED: selfdoc verify on the document of '$text':" >&2
    sed 's/^/  /' "$work/verify.out" >&2
    failed=$((failed + 1))
    continue
  fi
  built=$((built + 1))
done

echo "real-texts: $built texts built and verified, $failed failed, $missing missing"
[[ $failed -eq 0 && $missing -eq 0 && $built -gt 0 ]]
