#!/bin/sh
# cmake/stub/drop-section-headers.sh - cuts the section headers and their names off a stripped
# static program: the kernel loads it by its program headers alone, and the table at the end
# of the file would only cost a reader's document its bytes (about 500).
# Usage: drop-section-headers.sh FILE
set -eu
file=$1
field() { od -An -t "u$2" -j "$1" -N "$2" "$file" | tr -d ' '; }
phoff=$(field 32 8)
phentsize=$(field 54 2)
phnum=$(field 56 2)
end=$((phoff + phentsize * phnum))
i=0
while [ "$i" -lt "$phnum" ]; do
  at=$((phoff + i * phentsize))
  if [ "$(field "$at" 4)" = 1 ]; then  # PT_LOAD
    last=$(($(field $((at + 8)) 8) + $(field $((at + 32)) 8)))
    [ "$last" -gt "$end" ] && end=$last
  fi
  i=$((i + 1))
done
head -c "$end" "$file" >"$file.cut"
# e_shoff, e_shentsize, e_shnum and e_shstrndx: no table.
printf '\000\000\000\000\000\000\000\000' | dd of="$file.cut" bs=1 seek=40 conv=notrunc status=none
printf '\000\000\000\000\000\000' | dd of="$file.cut" bs=1 seek=58 conv=notrunc status=none
# Written over the file itself, which keeps its mode.
cat "$file.cut" >"$file"
rm "$file.cut"
