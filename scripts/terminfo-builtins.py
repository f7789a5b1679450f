#!/usr/bin/env python3
# scripts/terminfo-builtins.py - writes platform/linux/terminfo_builtin.cpp, the descriptions
# the viewer falls back to where the machine has no terminfo file for its TERM. They are taken
# from this machine's terminfo database (infocmp), cut to the capabilities the backend may ask
# for, with the padding taken out. Run it again only to change the list. Entries this machine
# lacks are read where TERMINFO_DIRS points, for example the unpacked Debian packages
# ncurses-term, kitty-terminfo and foot-terminfo (apt-get download, dpkg -x).
import re
import subprocess
import sys

TERMS = ["xterm-256color", "xterm", "screen", "tmux-256color", "linux", "vt100", "vt220",
         "screen-256color", "tmux", "ansi", "rxvt-unicode-256color", "xterm-kitty", "alacritty",
         "foot"]
FLAGS = ["am", "bce", "xenl"]
NUMBERS = ["cols", "lines", "colors"]
# What the backend asks for, and a few more that any writer of a screen needs.
STRINGS = ("cup home csr ind ri indn rin el el1 ed ech cuf cuu1 cud1 cub1 cr clear bel sgr0 "
           "setaf setab op bold rev civis cnorm smcup rmcup kmous").split()


def decode(value):
    out = bytearray()
    i = 0
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value):
            n = value[i + 1]
            i += 2
            if n in "0123" and re.match(r"[0-7]{3}", value[i - 1:i + 2]):
                out.append(int(value[i - 1:i + 2], 8))
                i += 2
            elif n == "0":
                out.append(0o200)
            else:
                out += {"E": b"\x1b", "e": b"\x1b", "n": b"\n", "l": b"\n", "r": b"\r",
                        "t": b"\t", "b": b"\b", "f": b"\f", "s": b" "}.get(n, n.encode())
        elif c == "^" and i + 1 < len(value):
            n = value[i + 1]
            out.append(127 if n == "?" else ord(n) & 0x1F)
            i += 2
        else:
            out += c.encode()
            i += 1
    return re.sub(rb"\$<[0-9.*/]*>", b"", bytes(out))


def c_literal(data):
    return "".join(chr(b) if 0x20 <= b < 0x7F and chr(b) not in '"\\' else "\\%03o" % b
                   for b in data)


def entry(term):
    text = subprocess.run(["infocmp", "-1", "-x", term], check=True, capture_output=True,
                          text=True).stdout
    caps = {}
    for line in text.splitlines():
        if not line.startswith("\t"):
            continue
        cap = line.strip()[:-1]
        m = re.match(r"([^=#@]+)([=#@]?)(.*)$", cap)
        caps[m.group(1)] = (m.group(2), m.group(3))
    parts = []
    for name in FLAGS:
        if caps.get(name, ("?",))[0] == "":
            parts.append(name)
    for name in NUMBERS:
        if caps.get(name, ("?",))[0] == "#":
            parts.append("%s#%d" % (name, int(caps[name][1], 0)))
    for name in STRINGS:
        if caps.get(name, ("?",))[0] == "=":
            parts.append(name + "=" + c_literal(decode(caps[name][1])))
    return parts


def main():
    out = sys.stdout
    out.write("// platform/linux/terminfo_builtin.cpp - the descriptions of the common terminals,\n"
              "// for a machine that has no terminfo file for its TERM. Written by\n"
              "// scripts/terminfo-builtins.py from a terminfo database; padding taken out.\n"
              "#include \"platform/linux/terminfo_builtin.hpp\"\n\n"
              "namespace platform::terminal {\n\nnamespace {\n\n")
    for n, term in enumerate(TERMS):
        out.write("// %s\nconstexpr char kEntry%d[] =\n" % (term, n))
        for part in entry(term):
            out.write('    "%s\\0"\n' % part)
        out.write(";\n\n")
    out.write("}  // namespace\n\nconst BuiltinTerminal kBuiltinTerminals[] = {\n")
    for n, term in enumerate(TERMS):
        out.write('    {"%s", kEntry%d, sizeof kEntry%d - 1},\n' % (term, n, n))
    out.write("};\nconst int kBuiltinTerminalCount = %d;\n\n}  // namespace platform::terminal\n"
              % len(TERMS))


main()
