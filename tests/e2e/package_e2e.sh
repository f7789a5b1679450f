#!/usr/bin/env bash
# tests/e2e/package_e2e.sh - the Debian package made by CPack: its files (the tool, the stub,
# the manual page), its dependencies, the packaged stub byte for byte as built, and the packaged
# tool finding the packaged stub.
#
# Usage: package_e2e.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
for program in "$build/selfdoc" "$build/selfdoc-viewer"; do
  if [[ ! -x "$program" ]]; then
    echo "package_e2e: skipped: $program is not built" >&2
    exit 77
  fi
done
for command in cpack dpkg-deb; do
  if ! command -v "$command" >/dev/null 2>&1; then
    echo "package_e2e: skipped: $command is not installed" >&2
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/package-e2e.XXXXXX")
work=$(cd "$work" && pwd -P)
trap 'rm -rf "$work" 2>/dev/null || true' EXIT

failures=0
fail() {
  echo "package_e2e: FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "package_e2e: FAIL: cpack did not make the package" >&2
  exit 1
fi
debs=("$work"/selfdoc_*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f "${debs[0]}" ]]; then
  cat "$work/cpack.log" >&2
  echo "package_e2e: FAIL: not one selfdoc_*.deb in $work: ${debs[*]}" >&2
  exit 1
fi
deb=${debs[0]}

# The file list: the tool, the stub where the tool looks for it, and the manual page.
contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
expected=(./usr/bin/selfdoc ./usr/lib/selfdoc/selfdoc-viewer)
[[ -f "$build/selfdoc.1" ]] && expected+=(./usr/share/man/man1/selfdoc.1.gz)
for path in "${expected[@]}"; do
  grep -qxF -- "$path" <<<"$contents" || fail "the package lacks $path"
done

# The dependencies: what the programs link (when dpkg-shlibdeps could find them) and libcups2,
# which the viewer loads only to print, as a recommendation.
# Each field's package names, one a line, without versions ("libc6 (>= 2.34), a | b").
names() { dpkg-deb -f "$deb" "$1" | sed -E 's/ *\([^)]*\)//g; s/ *[,|] */\n/g'; }
depends=$(names Depends)
for package in libc6 libtinfo6 libinih1 libstdc++6; do
  grep -qxF -- "$package" <<<"$depends" || fail "Depends lacks $package: $depends"
done
grep -qxF libcups2 <<<"$(names Recommends)" || fail "Recommends lacks libcups2"
[[ "$(dpkg-deb -f "$deb" Package)" == selfdoc ]] || fail "the package is not called selfdoc"

# The packaged stub is the built one, byte for byte: stripping it would break every document.
root="$work/root"
dpkg-deb -x "$deb" "$root"
cmp "$root/usr/lib/selfdoc/selfdoc-viewer" "$build/selfdoc-viewer" ||
  fail "the packaged stub differs from the built one"

# The packaged tool, unpacked anywhere, takes the packaged stub without --stub.
stub="$root/usr/lib/selfdoc/selfdoc-viewer"
size=$(stat -c %s "$stub")
version=$("$root/usr/bin/selfdoc" --version)
grep -qxF "viewer stub: $stub ($size bytes, DocumentOffset $size)" <<<"$version" ||
  fail "the packaged tool does not name the packaged stub: $version"
printf 'A packaged line\n' >"$work/text.txt"
"$root/usr/bin/selfdoc" build -o "$work/doc" "$work/text.txt" &&
  "$root/usr/bin/selfdoc" verify "$work/doc" >/dev/null ||
  fail "the packaged tool did not build a sound document"

if [[ $failures -ne 0 ]]; then
  echo "--- dpkg-deb -I:" >&2
  dpkg-deb -I "$deb" >&2 || true
  echo "package_e2e: $failures check(s) failed" >&2
  exit 1
fi
echo "package_e2e: passed"
