#!/usr/bin/env bash
# tests/e2e/reproducible_e2e.sh - the stubs are reproducible: the source copied to two folders
# of different names and built in each gives byte-identical stubs, the same as the build's own
# (the Linux stubs and the Windows one);
# and the same inputs give a byte-identical document, whenever and wherever it is built.
#
# Usage: reproducible_e2e.sh BUILD_DIR SOURCE_DIR. Slow (two builds of the stubs). Exits 77
# (skipped) without the built tool and stub.
set -euo pipefail

source "$(dirname "$0")/tmux_harness.sh"
tool="$build/selfdoc"
skip_unless_built "$tool" "$build/selfdoc-viewer"
make_work

targets=(linux-x86_64:toolchain-x86_64-linux.cmake:selfdoc-viewer)
[[ -n $(command -v aarch64-linux-gnu-g++) ]] &&
  targets+=(linux-aarch64:toolchain-aarch64-linux-gnu.cmake:selfdoc-viewer-aarch64)

# The version the stubs name, as the build gives it.
version=$(sed -nE 's/^project\(selfdoc VERSION ([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")

# The core's folders as cmake/core.cmake lists them for every build.
read -r -a core_folders < <(sed -nE 's/^set\(SELFDOC_CORE_FOLDERS (.*)\)$/\1/p' "$source_dir/cmake/core.cmake")
[[ ${#core_folders[@]} -gt 0 ]] || fail "cmake/core.cmake lists no core folders"

# Two copies of the stub's sources, under paths of different lengths, each built on its own.
for copy in one a-longer-second-copy; do
  tree="$work/$copy/src"
  mkdir -p "$tree"
  (cd "$source_dir" && cp -R cmake platform "${core_folders[@]}" "$tree/")
  for entry in "${targets[@]}"; do
    IFS=: read -r target toolchain file <<<"$entry"
    dir="$work/$copy/build-$target"
    if ! cmake -S "$tree/cmake/stub" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
      -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/$toolchain" -DSELFDOC_SOURCE_DIR="$tree" \
      -DSELFDOC_VERSION="$version" -DSELFDOC_STUB_TARGET="$target" \
      >"$work/$copy-$target.log" 2>&1 || ! cmake --build "$dir" --parallel 4 >>"$work/$copy-$target.log" 2>&1; then
      cat "$work/$copy-$target.log" >&2
      fail "the $target stub of copy $copy did not build"
      continue
    fi
    cp "$dir/selfdoc-viewer" "$work/$copy/$file"
    "$tool" stamp "$work/$copy/$file"
  done
done
for entry in "${targets[@]}"; do
  IFS=: read -r target toolchain file <<<"$entry"
  cmp "$work/one/$file" "$work/a-longer-second-copy/$file" ||
    fail "the $target stubs built in two folders differ"
  # The build's own stub, when it is a shipped one (a sanitizer build's is not).
  built="$build/$file"
  [[ $file == selfdoc-viewer && -f "$build/selfdoc-viewer-static" ]] && built="$build/selfdoc-viewer-static"
  if [[ -f "$built" ]] && file "$built" | grep -q 'statically linked'; then
    cmp "$work/one/$file" "$built" || fail "the build's $target stub differs from a fresh one"
  fi
  strings -a "$work/one/$file" | grep -F -e "$work" -e "$source_dir" &&
    fail "the $target stub holds a path of the build"
done

# The Windows stub, built in the main build (cmake/windows.cmake): the build's own compile and
# link commands, run again on each copy of the sources, give the build's bytes.
if [[ -f "$build/selfdoc-windows.exe" && -f "$build/build.ninja" ]] && command -v ninja >/dev/null; then
  for copy in one a-longer-second-copy; do
    tree="$work/$copy/src"
    out="$work/$copy/windows"
    mkdir -p "$out"
    ninja -C "$build" -t commands selfdoc-windows.exe | grep -F -- '-w64-mingw32-' |
      sed -E -e 's/^(cd [^&]* && [^&]*) && .*$/\1/' \
        -e "s|$build/windows/|$out/|g" -e "s|$build/selfdoc-windows.exe|$out/selfdoc-windows.exe|g" \
        -e "s|cd $build |cd $out |" -e "s|$build/|$out/|g" -e "s|$source_dir/|$tree/|g" \
        -e "s|-I$source_dir |-I$tree |g" >"$out/commands.sh"
    if ! bash -e "$out/commands.sh" >"$work/$copy-windows.log" 2>&1; then
      cat "$work/$copy-windows.log" >&2
      fail "the Windows stub of copy $copy did not build"
      continue
    fi
    "$tool" stamp "$out/selfdoc-windows.exe" --hashes "$out/hashes"
  done
  cmp "$work/one/windows/selfdoc-windows.exe" "$work/a-longer-second-copy/windows/selfdoc-windows.exe" ||
    fail "the Windows stubs built in two folders differ"
  cmp "$work/one/windows/selfdoc-windows.exe" "$build/selfdoc-windows.exe" ||
    fail "the build's Windows stub differs from a fresh one"
  strings -a -e l "$work/one/windows/selfdoc-windows.exe" | grep -F -e "$work" -e "$source_dir" &&
    fail "the Windows stub holds a path of the build"
  strings -a "$work/one/windows/selfdoc-windows.exe" | grep -F -e "$work" -e "$source_dir" &&
    fail "the Windows stub holds a path of the build"
fi

# The same inputs, built at another time from another folder to another name: the same bytes.
mkdir -p "$work/texts" "$work/elsewhere"
printf 'The same text\nin two lines\n' >"$work/texts/a.txt"
printf 'A second section\n' >"$work/texts/b.txt"
(cd "$work/texts" && "$tool" build --stub "$work/one/selfdoc-viewer" -o "$work/doc1" --title T a.txt b.txt)
sleep 1
touch "$work/texts/a.txt"
(cd "$work/elsewhere" && "$tool" build --stub "$work/a-longer-second-copy/selfdoc-viewer" \
  -o "$work/elsewhere/doc2" --title T ../texts/a.txt ../texts/b.txt)
cmp "$work/doc1" "$work/elsewhere/doc2" || fail "the same inputs gave two different documents"
strings -a "$work/doc1" | grep -F -e "$work" -e "$source_dir" &&
  fail "the document holds a path of the machine that built it"

finish
