#!/usr/bin/env bash
# tests/e2e/package_e2e.sh - the Debian package made by CPack: its files (the tool, the stub,
# the manual page), its dependencies, the packaged stub byte for byte as built, and the packaged
# tool finding the packaged stub.
#
# Usage: package_e2e.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
skip_unless_built "$build/selfdoc" "$build/selfdoc-viewer"
skip_unless_installed cpack dpkg-deb
make_work

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail_stop "cpack did not make the package"
fi
debs=("$work"/selfdoc_*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f "${debs[0]}" ]]; then
  cat "$work/cpack.log" >&2
  fail_stop "not one selfdoc_*.deb in $work: ${debs[*]}"
fi
deb=${debs[0]}

# The file list: the tool, the stub where the tool looks for it, and the manual page.
contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
expected=(./usr/bin/selfdoc ./usr/lib/selfdoc/selfdoc-viewer)
[[ -f "$build/selfdoc-viewer-aarch64" ]] && expected+=(./usr/lib/selfdoc/selfdoc-viewer-aarch64)
[[ -f "$build/selfdoc.1" ]] && expected+=(./usr/share/man/man1/selfdoc.1.gz)
for path in "${expected[@]}"; do
  grep -qxF -- "$path" <<<"$contents" || fail "the package lacks $path"
done

# The dependencies: what the tool links (when dpkg-shlibdeps could find them); the stubs are
# static and bring none, and printing needs a CUPS server, no library of it.
# Each field's package names, one a line, without versions ("libc6 (>= 2.34), a | b").
names() { dpkg-deb -f "$deb" "$1" | sed -E 's/ *\([^)]*\)//g; s/ *[,|] */\n/g'; }
depends=$(names Depends)
for package in libc6 libinih1 libstdc++6; do
  grep -qxF -- "$package" <<<"$depends" || fail "Depends lacks $package: $depends"
done
for package in libtinfo6 libcups2; do
  grep -qxF -- "$package" <<<"$depends" && fail "Depends names $package: $depends"
done
grep -qxF cups <<<"$(names Suggests)" || fail "Suggests lacks cups"
[[ "$(dpkg-deb -f "$deb" Package)" == selfdoc ]] || fail "the package is not called selfdoc"

# The packaged stub is the built one, byte for byte: stripping it would break every document.
root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in selfdoc-viewer selfdoc-viewer-aarch64; do
  [[ -f "$build/$file" ]] || continue
  cmp "$root/usr/lib/selfdoc/$file" "$build/$file" || fail "the packaged $file differs from the built one"
done

# The packaged tool, unpacked anywhere, takes the packaged stub without --stub.
stub="$root/usr/lib/selfdoc/selfdoc-viewer"
size=$(stat -c %s "$stub")
version=$("$root/usr/bin/selfdoc" --version)
grep -qxF "linux-x86_64 (default): $stub ($size bytes, DocumentOffset $size)" <<<"$version" ||
  fail "the packaged tool does not name the packaged stub: $version"
printf 'A packaged line\n' >"$work/text.txt"
"$root/usr/bin/selfdoc" build -o "$work/doc" "$work/text.txt" &&
  "$root/usr/bin/selfdoc" verify "$work/doc" >/dev/null ||
  fail "the packaged tool did not build a sound document"

if [[ $failures -ne 0 ]]; then
  echo "--- dpkg-deb -I:" >&2
  dpkg-deb -I "$deb" >&2 || true
fi
finish
