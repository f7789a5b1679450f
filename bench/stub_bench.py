#!/usr/bin/env python3
# bench/stub_bench.py - the same document on several viewer stubs, in one run: the time to the
# first screen, the time to the first byte, and the peak resident memory, in an 80 x 25
# pseudo-terminal. Runs of the stubs alternate; medians are printed with ratios to the first
# stub, so that a noisy machine slows them all alike.
#
# Usage: stub_bench.py --selfdoc build/selfdoc --stub static=build/selfdoc-viewer
#                      --stub dynamic=build/selfdoc-viewer-debug [--runs 21]

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_bench  # noqa: E402
from pty_bench import Session, Viewer, check_page, both, proc_status, write_text  # noqa: E402


def run_once(viewer, lines, env, args, cwd):
    s = Session(viewer.argv, env, args.quiet, args.timeout, cwd)
    try:
        first = s.read_step("first screen", both(check_page(lines, 1), viewer.status(1)), s.start)
        figures = {"first screen ms": first[1] * 1000.0, "first byte ms": s.first_byte * 1000.0,
                   "peak RSS kB": proc_status(s.pid, "VmHWM")}
        s.quit("q")
    except BaseException:
        s.kill()
        raise
    return figures


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--selfdoc", required=True, help="the authoring tool")
    ap.add_argument("--stub", action="append", required=True, metavar="NAME=PATH")
    ap.add_argument("--runs", type=int, default=21)
    ap.add_argument("--quiet", type=float, default=0.1, help="quiet window, seconds")
    ap.add_argument("--timeout", type=float, default=10.0)
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="selfdoc-stub-bench-")
    lines, text = write_text(work)
    viewers = []
    for entry in args.stub:
        name, path = entry.split("=", 1)
        doc = os.path.join(work, name + ".doc")
        subprocess.run([args.selfdoc, "build", "--stub", path, "-o", doc, text], check=True,
                       stdout=subprocess.DEVNULL)
        v = Viewer(doc)
        v.name = name
        v.size = os.path.getsize(path)
        ldd = subprocess.run(["ldd", path], capture_output=True, text=True)
        v.loads = ("nothing (static)" if "not a dynamic executable" in ldd.stdout + ldd.stderr
                   else pty_bench.shared_libraries(path))
        viewers.append(v)

    env = {"PATH": "/usr/bin:/bin", "HOME": os.environ.get("HOME", "/root"),
           "TERM": "xterm-256color", "LANG": "C.UTF-8"}
    results = {v.name: [] for v in viewers}
    for i in range(args.runs):
        order = viewers if i % 2 == 0 else viewers[::-1]
        for v in order:
            try:
                results[v.name].append(run_once(v, lines, env, args, work))
            except pty_bench.StepFailed as e:
                sys.stderr.write("FAILED %s run %d: %s\n" % (v.name, i + 1, e))
    out = sys.stdout
    out.write("stubs: the same 790-line document, %d runs each, alternating\n" % args.runs)
    for v in viewers:
        out.write("  %-8s %7d bytes, loads: %s\n" % (v.name, v.size, v.loads))
    if any(not results[v.name] for v in viewers):
        out.write("no figures: every run of a stub failed\n")
        return 1
    base = viewers[0].name
    out.write("%-18s" % "" + "".join("%-26s" % (v.name + " median [range]") for v in viewers)
              + "ratio to %s\n" % base)
    for key in ("first screen ms", "first byte ms", "peak RSS kB"):
        cells = []
        medians = {}
        for v in viewers:
            values = [f[key] for f in results[v.name]]
            medians[v.name] = statistics.median(values)
            cells.append("%-26s" % ("%.2f [%.2f-%.2f]" % (medians[v.name], min(values),
                                                           max(values))))
        ratios = " ".join("%.2fx" % (medians[v.name] / medians[base]) for v in viewers[1:])
        out.write("%-18s%s%s\n" % (key, "".join(cells), ratios))
    return 0


if __name__ == "__main__":
    sys.exit(main())
