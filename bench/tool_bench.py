#!/usr/bin/env python3
"""The authoring tool's cost per line on real texts, against generated prose, in one run.

Usage: tool_bench.py --selfdoc build/selfdoc --texts DIR

Each text of DIR (scripts/real-texts.sh WORK_DIR leaves them in WORK_DIR/texts) is built once
under callgrind, which counts instructions: unlike times, the counts do not move with the other
work on the machine. The tool's start (a one-line text) is taken off every count, and what is
left is divided by the text's lines. Each text's cost per line is then given as a ratio to that
of a generated prose text of 8,000 lines in paragraphs, which is cut by size alone. Without
valgrind the user and system time of each build is used instead (noisy on a shared machine).
"""
import argparse
import os
import random
import re
import resource
import shutil
import subprocess
import sys
import tempfile

_WORDS = (
    "the of and to in is you that it he was for on are as with his they at be this have from "
    "or one had by word but not what all were we when your can said there use an each which she "
    "do how their if will up other about out many then them these so some her would make like "
    "him into time has look two more write go see number no way could people my than first water"
).split()


def write_prose(path, lines=8000):
    rng = random.Random(8000)
    with open(path, "w") as f:
        for n in range(lines):
            if n % 9 == 8:
                f.write("\n")
                continue
            line, width = "", rng.randint(50, 78)
            while True:
                word = rng.choice(_WORDS)
                if len(line) + len(word) + 1 > width:
                    break
                line += (" " if line else "") + word
            f.write(line + "\n")


def cost(selfdoc, text, out, use_callgrind):
    argv = [selfdoc, "build", "-o", out, text]
    if use_callgrind:
        log = out + ".callgrind"
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + log] + argv,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(log) as f:
            m = re.search(r"^summary: (\d+)", f.read(), re.M)
        os.remove(log)
        return int(m.group(1))
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def line_count(path):
    with open(path, "rb") as f:
        return max(1, f.read().count(b"\n"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--selfdoc", required=True)
    ap.add_argument("--texts", required=True, help="a folder of texts")
    ap.add_argument("--min-lines", type=int, default=200,
                    help="texts shorter than this are left out: their cost is mostly the start")
    args = ap.parse_args()
    use_callgrind = shutil.which("valgrind") is not None
    unit = "instructions" if use_callgrind else "seconds"
    with tempfile.TemporaryDirectory() as work:
        one = os.path.join(work, "one.txt")
        with open(one, "w") as f:
            f.write("one line\n")
        prose = os.path.join(work, "prose.txt")
        write_prose(prose)
        out = os.path.join(work, "out.doc")
        start = cost(args.selfdoc, one, out, use_callgrind)
        prose_per_line = (cost(args.selfdoc, prose, out, use_callgrind) - start) / line_count(prose)
        print("tool: %s per line, less the start (%s %s): prose %.0f" %
              (unit, "{:,}".format(start) if use_callgrind else "%.3f" % start, unit,
               prose_per_line if use_callgrind else prose_per_line * 1e9))
        rows = []
        for name in sorted(os.listdir(args.texts)):
            path = os.path.join(args.texts, name)
            lines = line_count(path)
            if lines < args.min_lines:
                continue
            per_line = (cost(args.selfdoc, path, out, use_callgrind) - start) / lines
            rows.append((per_line / prose_per_line, name, lines))
        rows.sort(reverse=True)
        print("%-36s %7s %8s" % ("text", "lines", "x prose"))
        for ratio, name, lines in rows:
            print("%-36s %7d %8.2f" % (name, lines, ratio))
        worst = rows[0][0] if rows else 0
        print("worst: %.2f x prose per line over %d texts" % (worst, len(rows)))


if __name__ == "__main__":
    sys.exit(main())
