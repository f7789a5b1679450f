#!/usr/bin/env python3
# bench/dos_bench.py - the DOS program in a headless DOSBox: the time from starting DOSBox to the
# program's first frame, against the same DOSBox running a program that does nothing.
#
# What is measured. The document is the pty benchmark's 790-line text (pty_bench.make_text()) on
# the DOS test stub, with an empty key file: the stub draws its first screen, reaches its first
# wait, creates FRAMES.BIN there, appends that screen to it and, having no key, ends with exit
# code 254 (docs/dos-testing.md). The host watches the mounted folder, looking every millisecond
# or so, and takes the moment FRAMES.BIN appears as the first frame: the screen has been drawn
# into the video memory by then, and DOSBox creates a file of a mounted folder on the host at
# once, at the DOS call. "Start" is the spawning of the dosbox process, so the figure
# holds DOSBox's own start (SDL, the emulated machine, its shell, the mount), the batch file,
# the loading of the program and everything the program does before it waits: the self-check's
# read of the whole file, decoding and drawing. The whole run is spawning to the end of the
# dosbox process, so it adds the writing of the frame, the program's exit, the batch file's
# EXIT and DOSBox's shutdown.
#
# The baseline is the same DOSBox, configuration and batch file with NOTHING.COM
# (bench/dos/nothing.S) in the document's place: it creates FRAMES.BIN at once and ends with
# 254 too, so both runs take the same path through the batch file. Its figures are DOSBox's own;
# the program's share is the stub's figure less the baseline's, taken run by run (the two
# alternate) and summarised as medians with ranges.
#
# DOSBox emulates a CPU at a speed set by its cycles setting, so the program's share depends on
# it. Each setting given is measured: by default cycles=max (the end-to-end test's), auto
# (DOSBox's own default; a real-mode program gets 3000 cycles a millisecond) and fixed 100000.
# The rest of the configuration is the end-to-end test's (tests/e2e/dos_frames.py), no sound.
# A run that gives no frame, a frame that is not the text's first page, or an exit code other
# than 254 stops the benchmark with an error: no figures then.
#
# Then the emulated time: the clock of the emulated machine, which at a fixed cycle count runs
# the same whatever the host's load. One DOSBox run a case, at cycles=fixed 3000 (about a 12 MHz
# 286) by default: its batch file runs CLOCK.COM (bench/dos/clock.S), which appends the BIOS
# tick count and the timer chip's count (1193182 a second) to TIME.BIN, then the program and
# CLOCK.COM again, several times. The program's time is from its start to its end at the first
# wait, the first frame written; less the same for NOTHING.COM, it is the program's own time to
# its first frame. Three documents: the 790-line text, a section whose block is nearly the full
# 50000 bytes (790 lines of random printable ASCII, mostly literals) and the largest menu, 250
# sections of two lines.
#
# Usage: dos_bench.py [--build build] [--runs 11] [--cycles max --cycles "fixed 20000" ...]
#                     [--emulated-cycles "fixed 3000"]

import argparse
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
from pty_bench import LINE_COUNT, Viewer, both, check_page, machine, write_text  # noqa: E402
from dos_frames import DOSBOX_CONF, FRAME, SCRIPT_END  # noqa: E402

DEFAULT_CYCLES = ["max", "auto", "fixed 100000"]
# Often enough that the figures' resolution is well under the runs' spread (tens of milliseconds),
# seldom enough that the watching takes next to nothing of the CPU time DOSBox needs.
POLL_SECONDS = 0.001


class RunFailed(Exception):
    pass


class FrameScreen:
    """A frame of FRAMES.BIN as the pty benchmark's page checks read a screen."""

    def __init__(self, frame):
        self.frame = frame

    def row_text(self, row):
        return bytes(self.frame[(row * 80 + c) * 2] for c in range(80)).decode("cp437")


class Case:
    """One program on its own C: drive, run by the same batch file."""

    def __init__(self, name, work, program, dos_name):
        self.name = name
        self.drive = os.path.join(work, name)
        os.makedirs(self.drive)
        shutil.copy(program, os.path.join(self.drive, dos_name))
        # The stub reads its script at the first wait: no event, so it ends there.
        with open(os.path.join(self.drive, "KEYS.BIN"), "wb"):
            pass
        # ERRORLEVEL n holds for n and every code above, so 255 is ruled out first.
        bat = [dos_name, "IF ERRORLEVEL 255 GOTO END",
               "IF ERRORLEVEL %d ECHO %d>EXITCODE.TXT" % (SCRIPT_END, SCRIPT_END), ":END", "EXIT"]
        with open(os.path.join(self.drive, "RUN.BAT"), "w", newline="") as f:
            f.write("\r\n".join(bat) + "\r\n")

    def path(self, name):
        return os.path.join(self.drive, name)


def dosbox_conf(cycles):
    conf, count = re.subn(r"(?m)^cycles=.*$", "cycles=" + cycles, DOSBOX_CONF)
    if count != 1:
        raise SystemExit("dos_bench: the end-to-end test's DOSBox configuration has no cycles line")
    return conf


def run_once(dosbox, case, conf, env, timeout, log):
    """Seconds from spawning DOSBox to FRAMES.BIN's appearance and to DOSBox's end, and the CPU
    seconds DOSBox used."""
    for name in ("FRAMES.BIN", "EXITCODE.TXT"):
        if os.path.exists(case.path(name)):
            os.remove(case.path(name))
    frames = case.path("FRAMES.BIN")
    argv = [dosbox, "-conf", conf, "-c", "mount c " + case.drive, "-c", "c:", "-c", "RUN.BAT"]
    actions = [(os.POSIX_SPAWN_OPEN, 1, log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
               (os.POSIX_SPAWN_DUP2, 1, 2)]
    start = time.perf_counter()
    pid = os.posix_spawn(dosbox, argv, env, file_actions=actions)
    first = None
    while True:
        done, status, usage = os.wait4(pid, os.WNOHANG)
        now = time.perf_counter()
        if first is None and os.path.exists(frames):
            first = now - start
        if done:
            break
        if now - start > timeout:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            raise RunFailed("DOSBox did not end within %d s" % timeout)
        time.sleep(POLL_SECONDS)
    end = now - start
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise RunFailed("DOSBox ended with status %d (its output: %s)" % (status, log))
    if first is None:
        raise RunFailed("no FRAMES.BIN: the program never reached its first wait")
    code = None
    if os.path.exists(case.path("EXITCODE.TXT")):
        with open(case.path("EXITCODE.TXT")) as f:
            code = f.read().strip()
    if code != str(SCRIPT_END):
        raise RunFailed("the program did not end with exit code %d at its first wait"
                        % SCRIPT_END)
    return first, end, usage.ru_utime + usage.ru_stime


def check_first_frame(case, lines):
    """The stub's one frame must be the text's first page with its status row."""
    with open(case.path("FRAMES.BIN"), "rb") as f:
        data = f.read()
    if len(data) != FRAME:
        raise RunFailed("FRAMES.BIN holds %d bytes, not one frame of %d" % (len(data), FRAME))
    reason = both(check_page(lines, 1), Viewer(None).status(1))(FrameScreen(data))
    if reason:
        raise RunFailed("the first frame is not the text's first page: " + reason)


def check_empty_frames(case):
    if os.path.getsize(case.path("FRAMES.BIN")) != 0:
        raise RunFailed("NOTHING.COM's FRAMES.BIN is not empty")


def summary(values):
    return statistics.median(values), min(values), max(values)


def cells(values, scale=1000.0):
    med, lo, hi = summary([v * scale for v in values])
    return "%6d  [%d-%d]" % (round(med), round(lo), round(hi))


def report(cycles, results, out):
    stub, base = results["stub"], results["baseline"]
    first = [s[0] for s in stub]
    whole = [s[1] for s in stub]
    base_first = [b[0] for b in base]
    base_whole = [b[1] for b in base]
    out.write("cycles=%s%s\n" % (cycles, " (the end-to-end test's)" if cycles == "max" else ""))
    rows = [
        ("stub: start to first frame", first),
        ("baseline: start to FRAMES.BIN", base_first),
        ("program's share, to first frame", [s - b for s, b in zip(first, base_first)]),
        ("stub: whole run", whole),
        ("baseline: whole run", base_whole),
        ("program's share, whole run", [s - b for s, b in zip(whole, base_whole)]),
        ("stub: first frame to DOSBox's end", [w - f for f, w in zip(first, whole)]),
        ("DOSBox CPU time, stub", [s[2] for s in stub]),
        ("DOSBox CPU time, baseline", [b[2] for b in base]),
    ]
    for label, values in rows:
        out.write("  %-36s %s\n" % (label, cells(values)))


EMULATED_RUNS = 5
TIMER_HZ = 1193182.0


def emulated_texts(work):
    """The block and menu documents' texts: (name, files) for selfdoc build."""
    rng = random.Random(5)
    printable = "".join(chr(c) for c in range(33, 127))
    block = os.path.join(work, "block.txt")
    with open(block, "w") as f:
        f.write("".join("".join(rng.choice(printable) for _ in range(46)) + "\n"
                        for _ in range(LINE_COUNT)))
    menu = []
    for i in range(1, 251):
        path = os.path.join(work, "s%03d.txt" % i)
        with open(path, "w") as f:
            f.write("Section %d\ntext\n" % i)
        menu.append("Part %03d=%s" % (i, path))
    return [("full block", [block]), ("250-section menu", menu)]


def clock_times(path):
    """The emulated times CLOCK.COM wrote, in seconds."""
    with open(path, "rb") as f:
        data = f.read()
    times = []
    for i in range(0, len(data) - 5, 6):
        ticks = int.from_bytes(data[i:i + 4], "little")
        count = int.from_bytes(data[i + 4:i + 6], "little")
        times.append((ticks * 65536 + count) / TIMER_HZ)
    return times


def emulated_run(dosbox, work, clock, program, dos_name, conf, env, timeout, log):
    """The program's emulated times, EMULATED_RUNS of them, from one DOSBox run."""
    drive = os.path.join(work, "emulated-" + dos_name.split(".")[0].lower())
    shutil.rmtree(drive, ignore_errors=True)
    os.makedirs(drive)
    shutil.copy(program, os.path.join(drive, dos_name))
    shutil.copy(clock, os.path.join(drive, "CLOCK.COM"))
    with open(os.path.join(drive, "KEYS.BIN"), "wb"):
        pass
    # The first interval is CLOCK.COM's own, which sets the timer up; then one per run.
    bat = ["CLOCK.COM", "CLOCK.COM"]
    for _ in range(EMULATED_RUNS):
        bat += [dos_name, "IF ERRORLEVEL 255 GOTO NEXT%d" % len(bat),
                "IF ERRORLEVEL %d ECHO %d>>CODES.TXT" % (SCRIPT_END, SCRIPT_END),
                ":NEXT%d" % len(bat), "CLOCK.COM"]
    bat.append("EXIT")
    with open(os.path.join(drive, "RUN.BAT"), "w", newline="") as f:
        f.write("\r\n".join(bat) + "\r\n")
    argv = [dosbox, "-conf", conf, "-c", "mount c " + drive, "-c", "c:", "-c", "RUN.BAT"]
    with open(log, "w") as out:
        subprocess.run(argv, env=env, stdout=out, stderr=subprocess.STDOUT, timeout=timeout,
                       check=False)
    codes = open(os.path.join(drive, "CODES.TXT")).read().split() \
        if os.path.exists(os.path.join(drive, "CODES.TXT")) else []
    if codes != [str(SCRIPT_END)] * EMULATED_RUNS:
        raise RunFailed("%s did not end with exit code %d at its first wait every time"
                        % (dos_name, SCRIPT_END))
    times = clock_times(os.path.join(drive, "TIME.BIN"))
    if len(times) != EMULATED_RUNS + 2:
        raise RunFailed("CLOCK.COM wrote %d times, not %d" % (len(times), EMULATED_RUNS + 2))
    return [times[i + 2] - times[i + 1] for i in range(EMULATED_RUNS)], drive


def emulated(args, dosbox, build, work, text_document, text_lines, env, log, out):
    tool = os.path.join(build, "selfdoc")
    stub = os.path.join(build, "selfdoc-dos-test.exe")
    clock = os.path.join(build, "dos", "CLOCK.COM")
    nothing = os.path.join(build, "dos", "NOTHING.COM")
    if not os.path.exists(clock):
        raise SystemExit("dos_bench: %s is not built" % clock)
    conf = os.path.join(work, "dosbox-emulated.conf")
    with open(conf, "w") as f:
        f.write(dosbox_conf(args.emulated_cycles))
    documents = [("%d-line text" % LINE_COUNT, text_document)]
    for label, files in emulated_texts(work):
        path = os.path.join(work, label.split()[0].upper()[:5] + ".EXE")
        subprocess.run([tool, "build", "--target", "dos", "--stub", stub, "-o", path, *files],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        documents.append((label, path))
    base, _ = emulated_run(dosbox, work, clock, nothing, "NOTHING.COM", conf, env,
                           args.timeout, log)
    base_time = statistics.median(base)
    out.write("\nemulated time at cycles=%s (the emulated clock; %d runs each, medians "
              "[ranges] in ms; NOTHING.COM %.2f ms)\n" % (args.emulated_cycles, EMULATED_RUNS,
                                                          base_time * 1000))
    for label, path in documents:
        times, drive = emulated_run(dosbox, work, clock, path, "BENCH.EXE", conf, env,
                                    args.timeout, log)
        with open(os.path.join(drive, "FRAMES.BIN"), "rb") as f:
            frame = f.read()
        if len(frame) != FRAME:
            raise RunFailed("%s: FRAMES.BIN holds %d bytes, not one frame" % (label, len(frame)))
        if label.endswith("text"):
            reason = both(check_page(text_lines, 1), Viewer(None).status(1))(FrameScreen(frame))
            if reason:
                raise RunFailed("the first frame is not the text's first page: " + reason)
        block_bytes = os.path.getsize(path) - os.path.getsize(stub)
        out.write("  %-44s %s\n" % ("%s (%d bytes of document)" % (label, block_bytes),
                                    cells([t - base_time for t in times])))


def main():
    ap = argparse.ArgumentParser(description="The DOS program's start in a headless DOSBox.")
    ap.add_argument("--build", default="build", help="the build folder: selfdoc, "
                    "selfdoc-dos-test.exe and dos/NOTHING.COM")
    # Eleven, as the pty benchmark: DOSBox's start moves by tens of milliseconds from run to run.
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--cycles", action="append", help="a DOSBox cycles setting to measure "
                    "(repeatable; default: %s)" % ", ".join(DEFAULT_CYCLES))
    ap.add_argument("--timeout", type=float, default=60.0, help="seconds for one DOSBox run")
    ap.add_argument("--work", help="directory for the document and the drives (default: temp)")
    ap.add_argument("--emulated-cycles", default="fixed 3000", help="the cycles setting of the "
                    "emulated time (default: fixed 3000, about a 12 MHz 286)")
    ap.add_argument("--emulated-only", action="store_true",
                    help="measure the emulated time only, not the host's")
    args = ap.parse_args()
    cycles_list = [] if args.emulated_only else args.cycles or DEFAULT_CYCLES

    dosbox = shutil.which("dosbox")
    if not dosbox:
        raise SystemExit("dos_bench: dosbox is not installed (scripts/install-deps.sh installs it)")
    build = os.path.abspath(args.build)
    tool = os.path.join(build, "selfdoc")
    stub = os.path.join(build, "selfdoc-dos-test.exe")
    nothing = os.path.join(build, "dos", "NOTHING.COM")
    for need in (tool, stub, nothing):
        if not os.path.exists(need):
            raise SystemExit("dos_bench: %s is not built" % need)

    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="selfdoc-dos-bench-"))
    os.makedirs(work, exist_ok=True)
    lines, text_file = write_text(work)
    document = os.path.join(work, "BENCH.EXE")
    subprocess.run([tool, "build", "--target", "dos", "--stub", stub, "-o", document, text_file],
                   check=True, stdout=subprocess.DEVNULL)
    cases = [Case("stub", work, document, "BENCH.EXE"),
             Case("baseline", work, nothing, "NOTHING.COM")]
    confs = {}
    for i, cycles in enumerate(cycles_list):
        confs[cycles] = os.path.join(work, "dosbox-%d.conf" % i)
        with open(confs[cycles], "w") as f:
            f.write(dosbox_conf(cycles))
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "SDL_VIDEODRIVER": "dummy",
           "SDL_AUDIODRIVER": "dummy"}
    log = os.path.join(work, "dosbox.log")

    results = {c: {case.name: [] for case in cases} for c in cycles_list}
    try:
        # One run of each first, not counted: the first start reads DOSBox and its libraries
        # from the disk.
        for cycles in cycles_list:
            for case in cases:
                run_once(dosbox, case, confs[cycles], env, args.timeout, log)
        for i in range(args.runs):
            for cycles in cycles_list:
                for case in (cases if i % 2 == 0 else cases[::-1]):
                    figures = run_once(dosbox, case, confs[cycles], env, args.timeout, log)
                    if case.name == "stub":
                        check_first_frame(case, lines)
                    else:
                        check_empty_frames(case)
                    results[cycles][case.name].append(figures)
    except RunFailed as e:
        sys.stderr.write("dos_bench: FAILED (cycles=%s, %s): %s\n" % (cycles, case.name, e))
        return 1

    out = sys.stdout
    version = subprocess.run([dosbox, "--version"], capture_output=True, text=True, env=env)
    version = next((l for l in version.stdout.splitlines() if l.strip()), "?").split(",")[0]
    out.write("DOS benchmark: the %d-line text on the DOS test stub (%d bytes) against "
              "NOTHING.COM, %d runs each, alternating; medians [ranges] in ms\n"
              % (LINE_COUNT, os.path.getsize(document), args.runs))
    out.write("machine: %s\n" % machine())
    out.write("%s, headless (SDL dummy drivers), the end-to-end test's configuration: "
              "machine=svga_s3, core=normal, no sound\n\n" % version.strip())
    for cycles in cycles_list:
        report(cycles, results[cycles], out)
    try:
        emulated(args, dosbox, build, work, document, lines, env, log, out)
    except RunFailed as e:
        sys.stderr.write("dos_bench: FAILED (emulated time): %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
