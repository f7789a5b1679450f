#!/usr/bin/env python3
# bench/pty_bench.py - the viewer against the pager, side by side in an 80 x 25 pseudo-terminal.
#
# Both programs show the same generated 790-line text. Each run spawns one program, waits for its
# first screen, presses the same keys (Down, Up, PgDn, PgUp, End, Home, a search, the help window
# and its closing key), and quits. Every step counts the bytes the program writes and the time to
# the last of them; a step is over when the output has been quiet for a short window and the
# screen model shows what the step should show, so a broken run gives no figure at all. Runs of
# the two programs alternate, and our medians are printed as ratios to the pager's.
#
# With --callgrind, one more run of the viewer goes under valgrind's callgrind, which counts the
# instructions the viewer runs for each step: unlike times, these hardly move with the machine's
# load. The viewer's wait for input is where each count ends (callgrind dumps its counters on
# entering it), so a key's count is all its work from poll() waking to the wait after the
# update's write.
#
# Only the standard library is used (os.posix_spawn, select, os.wait4), so it runs wherever
# python3 does.

import argparse
import fcntl
import os
import platform
import random
import re
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_model import Screen  # noqa: E402

ROWS, COLS = 25, 80
TEXT_ROWS = 24
LINE_COUNT = 790
SEARCH_LINE = 400
SEARCH_WORD = "quixotry"


# Requests a terminal answers (cursor position, device attributes).
_QUERIES = re.compile(rb"\x1b\[(?:6n|[>=]?0?c)")


class StepFailed(Exception):
    pass


# --- the text both programs show

_WORDS = (
    "the of and to in is that it was for on are as with his they at be this from have or by one "
    "had not but what all were when we there can an your which their said if do will each about "
    "how up out them then she many some so these would other into has more her two like him see "
    "time could no make than first been its who now people my made over did down only way find "
    "use may water long little very after words called just where most know get through back "
    "much before go good new write our used me man too any day same right look think also around "
    "another came come work three word must because does part even place well such here take why "
    "things help put years different away again off went old number great tell men say small"
).split()


def make_text():
    """790 lines, each under 80 columns, numbered so that every page differs; a few are empty,
    and SEARCH_WORD stands in line SEARCH_LINE only."""
    rng = random.Random(790)
    lines = []
    for n in range(1, LINE_COUNT + 1):
        if n % 37 == 0:
            lines.append("")
            continue
        line = "%04d " % n
        width = rng.randint(20, 79)
        while True:
            word = rng.choice(_WORDS)
            if len(line) + 1 + len(word) > width:
                break
            line += " " + word
        if n == SEARCH_LINE:
            line = line[: 79 - len(SEARCH_WORD) - 1] + " " + SEARCH_WORD
        lines.append(line)
    assert all(len(x) < COLS for x in lines)
    assert sum(SEARCH_WORD in x.lower() for x in lines) == 1
    return lines


def write_text(directory):
    """The text as a file in directory: its lines and the file's path."""
    lines = make_text()
    path = os.path.join(directory, "bench-790.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return lines, path


# --- the programs and what their screens show


def key_bytes(name, app_cursor):
    """What xterm sends for a key, in the cursor-key mode the program has set."""
    cursor = {"Up": "A", "Down": "B", "Home": "H", "End": "F"}
    if name in cursor:
        return ("\x1bO" if app_cursor else "\x1b[") + cursor[name]
    return {"PgUp": "\x1b[5~", "PgDn": "\x1b[6~", "F1": "\x1bOP"}.get(name, name)


def check_page(lines, top):
    """None when rows 1 to 24 hold the lines from `top` on, else what differs."""

    def check(screen):
        for i in range(TEXT_ROWS):
            want = lines[top - 1 + i] if top - 1 + i < len(lines) else ""
            got = screen.row_text(i).rstrip()
            if got != want.rstrip():
                return "row %d: want %r, got %r" % (i + 1, want, got)
        return None

    return check


def both(*checks):
    def check(screen):
        for c in checks:
            reason = c(screen)
            if reason:
                return reason
        return None

    return check


class Pager:
    """The pager as people run it on a text file."""

    name = "less"
    find_key = "/"
    help_open = "h"
    help_close = "q"

    def __init__(self, path, text_file):
        # Run in the text's folder with its plain name, as people do: the name is in the prompt.
        self.argv = [path, os.path.basename(text_file)]

    def status(self, top):
        return lambda screen: None  # the prompt row differs by position; the rows above tell

    def find_prompt(self, screen):
        return None if screen.row_text(ROWS - 1).startswith("/") else "no / prompt on row 25"

    def help_shown(self, screen):
        if "SUMMARY OF LESS COMMANDS" in screen.text():
            return None
        return "no help text"


class Viewer:
    """Our viewer: the document file itself is the program."""

    name = "selfdoc"
    find_key = "F"
    help_open = "F1"
    help_close = " "

    def __init__(self, doc):
        self.argv = [doc]

    def status(self, top):
        counter = "%d/%d" % (top, LINE_COUNT)

        def check(screen):
            row = screen.row_text(ROWS - 1)
            if not row.startswith(" Top=") or row[6 : 6 + len(counter)] != counter:
                return "status row %r, want the counter %s at column 7" % (row, counter)
            return None

        return check

    def find_prompt(self, screen):
        if screen.row_text(ROWS - 1).startswith("Find : "):
            return None
        return "no 'Find : ' prompt on row 25"

    _HELP = {
        8: "Quit              -   Q",
        11: "Find              -   F",
        16: "More Information  -   M",
    }

    def help_shown(self, screen):
        for row, want in self._HELP.items():
            got = screen.row_text(row - 1)[18 : 18 + len(want)]
            if got != want:
                return "help row %d: want %r, got %r" % (row, want, got)
        return None


# --- one run of one program in a pseudo-terminal


def proc_status(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise StepFailed("no %s for pid %d" % (field, pid))


def cpu_ns(pid):
    """Time the process has run on a CPU, in nanoseconds (the scheduler's own count)."""
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0])


class Session:
    def __init__(self, argv, env, quiet, timeout, cwd):
        self.quiet = quiet
        self.timeout = timeout
        self.screen = Screen(ROWS, COLS, reply=self._reply)
        self.dump = []
        # posix_spawn (vfork and exec) rather than pty.fork(): forking this Python process costs
        # 3 to 4 ms of its own, which both programs' start-up would carry and the ratio hide.
        # The slave is opened in the child after setsid(), which makes it the controlling
        # terminal, as login_tty() does.
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        tty_name = os.ttyname(slave)
        actions = [(os.POSIX_SPAWN_CLOSE, 0), (os.POSIX_SPAWN_OPEN, 0, tty_name, os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
        os.set_inheritable(master, False)
        here = os.getcwd()
        os.chdir(cwd)
        self.start = time.perf_counter()
        try:
            pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
        finally:
            os.chdir(here)
            os.close(slave)
        fd = master
        self.pid, self.fd = pid, fd
        self.eof = False

    def _reply(self, data):
        os.write(self.fd, data)

    def read_step(self, label, check, since):
        """Reads until the output has been quiet for the window and check passes. Returns
        (bytes, seconds from `since` to the last byte, characters printed, of them unchanged
        cells, scroll operations)."""
        sc = self.screen
        before = (sc.printed, sc.unchanged, sc.scrolls)
        # The screen model is fed only when the output pauses: parsing as the bytes come would
        # delay the reading of later writes and so charge a program that writes in many pieces.
        unfed = []
        count = 0
        last = None
        self.first_byte = None
        deadline = since + self.timeout
        while True:
            ready = [] if self.eof else select.select([self.fd], [], [], self.quiet)[0]
            if ready:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    data = b""
                if not data:
                    self.eof = True
                    continue
                last = time.perf_counter()
                if self.first_byte is None:
                    self.first_byte = last - since
                count += len(data)
                self.dump.append((label, data))
                unfed.append(data)
                if _QUERIES.search(data):  # the program waits for the terminal's answer
                    self.screen.feed(b"".join(unfed))
                    unfed = []
                continue
            if unfed:
                self.screen.feed(b"".join(unfed))
                unfed = []
            reason = check(self.screen) if last is not None else "no output"
            if reason is None and self.screen.unknown:
                reason = "sequences the screen model does not know: %s" % self.screen.unknown[:5]
            if reason is None:
                return (count, last - since, sc.printed - before[0], sc.unchanged - before[1],
                        sc.scrolls - before[2])
            if self.eof or time.perf_counter() > deadline:
                raise StepFailed("%s: %s\n--- screen ---\n%s" % (label, reason, self.screen.text()))

    def press(self, label, key, check):
        sent = time.perf_counter()
        os.write(self.fd, key_bytes(key, self.screen.app_cursor).encode())
        return self.read_step(label, check, sent)

    def idle(self, seconds):
        """CPU time and voluntary context switches while the program waits for a key."""
        ns0 = cpu_ns(self.pid)
        sw0 = proc_status(self.pid, "voluntary_ctxt_switches")
        end = time.perf_counter() + seconds
        while time.perf_counter() < end:
            ready = select.select([self.fd], [], [], max(0.0, end - time.perf_counter()))[0]
            if ready:
                raise StepFailed("idle: the program wrote %r" % os.read(self.fd, 4096)[:80])
        return (cpu_ns(self.pid) - ns0) / 1e6, proc_status(self.pid, "voluntary_ctxt_switches") - sw0

    def quit(self, key):
        os.write(self.fd, key.encode())
        deadline = time.perf_counter() + self.timeout
        while not self.eof and time.perf_counter() < deadline:
            if select.select([self.fd], [], [], 0.1)[0]:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    data = b""
                if data:
                    self.screen.feed(data)
                else:
                    self.eof = True
        for _ in range(50):
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid:
                break
            time.sleep(0.1)
        else:
            self.kill()
            raise StepFailed("quit: the program did not end")
        os.close(self.fd)
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            raise StepFailed("quit: exit status %d" % status)
        if not self.screen.exited_alt:
            raise StepFailed("quit: the terminal's normal screen was not restored")
        return (usage.ru_utime + usage.ru_stime) * 1000.0

    def kill(self):
        try:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        try:
            os.close(self.fd)
        except OSError:
            pass


STEPS = ["Down", "Up", "PgDn", "PgUp", "End", "Home"]
STEP_TOPS = {"Down": 2, "Up": 1, "PgDn": 1 + TEXT_ROWS, "PgUp": 1, "End": LINE_COUNT - TEXT_ROWS + 1,
             "Home": 1}


def run_once(prog, lines, env, args, cwd):
    """One run of one program; a dict of figures, or StepFailed."""
    figures = {}
    s = Session(prog.argv, env, args.quiet, args.timeout, cwd)
    try:
        page = lambda top: both(check_page(lines, top), prog.status(top))  # noqa: E731
        figures["first screen"] = s.read_step("first screen", page(1), s.start)
        figures["first byte ms"] = s.first_byte * 1000.0
        if args.idle > 0:
            ms, switches = s.idle(args.idle)
            figures["idle cpu ms"] = ms
            figures["idle wakeups"] = switches
        for key in STEPS:
            figures[key] = s.press(key, key, page(STEP_TOPS[key]))
        figures["find prompt"] = s.press("find prompt", prog.find_key, prog.find_prompt)
        figures["find word Enter"] = s.press("find word Enter", SEARCH_WORD + "\r",
                                             page(SEARCH_LINE))
        figures["help open"] = s.press("help open", prog.help_open, prog.help_shown)
        figures["help close"] = s.press("help close", prog.help_close, page(SEARCH_LINE))
        figures["peak RSS kB"] = proc_status(s.pid, "VmHWM")
        figures["cpu ms"] = s.quit("q")
    except BaseException:
        s.kill()
        raise
    return figures, s.dump


# --- instructions per step, counted by callgrind

# The viewer's wait for the next input event: each entry ends one step's count.
WAIT_FUNCTION = "platform::WaitEvent()"
# Instruction targets (a count, not a ratio): what a key may cost the viewer.
INSTRUCTION_TARGETS = {"Down": 100000, "PgDn": 400000}


def callgrind_parts(prefix):
    """The dump files callgrind has written so far, in order (prefix.1, prefix.2, ...)."""
    folder, base = os.path.split(prefix)
    parts = []
    for name in os.listdir(folder):
        m = re.fullmatch(re.escape(base) + r"\.(\d+)", name)
        if m:
            parts.append((int(m.group(1)), os.path.join(folder, name)))
    return [path for _, path in sorted(parts)]


def part_instructions(path):
    """The instructions (Ir) a dump holds: its totals or summary line."""
    with open(path) as f:
        for line in f:
            if line.startswith(("totals:", "summary:")):
                return int(line.split()[1])
    raise StepFailed("no totals in %s" % path)


def run_callgrind(stub, selfdoc, lines, text_file, env, args, work):
    """One run of the viewer (a document on the unstripped stub) under callgrind: the
    instructions of each step, as a dict."""
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        raise StepFailed("valgrind is not installed")
    # The unstripped stub is the shipped one with its symbols, not stamped: a stamped copy.
    copy = os.path.join(work, "selfdoc-viewer.callgrind")
    shutil.copyfile(stub, copy)
    subprocess.run([selfdoc, "stamp", "--hashes", copy + ".sha256", copy], check=True,
                   stdout=subprocess.DEVNULL)
    doc = os.path.join(work, "bench-790-callgrind.doc")
    subprocess.run([selfdoc, "build", "--stub", copy, "-o", doc, text_file], check=True,
                   stdout=subprocess.DEVNULL)
    out = tempfile.mkdtemp(prefix="callgrind-", dir=work)
    prefix = os.path.join(out, "callgrind.out")
    prog = Viewer(os.path.abspath(doc))
    prog.argv = [valgrind, "--tool=callgrind", "--callgrind-out-file=" + prefix,
                 "--dump-before=" + WAIT_FUNCTION, "--compress-strings=no",
                 "--log-file=" + os.path.join(out, "log"),
                 prog.argv[0]]
    # Under valgrind the viewer runs some fifty times slower: the same checks, more patience.
    s = Session(prog.argv, env, max(args.quiet, 0.3), args.timeout * 6, work)
    counts = {}
    seen = 0

    def take(label):
        # The step's dumps: those written since the last step, once no more come.
        nonlocal seen
        deadline = time.perf_counter() + args.timeout
        parts = callgrind_parts(prefix)
        while len(parts) <= seen and time.perf_counter() < deadline:
            time.sleep(0.05)
            parts = callgrind_parts(prefix)
        time.sleep(0.3)
        parts = callgrind_parts(prefix)
        if len(parts) <= seen:
            raise StepFailed("%s: callgrind wrote no count" % label)
        counts[label] = sum(part_instructions(p) for p in parts[seen:])
        seen = len(parts)

    try:
        page = lambda top: both(check_page(lines, top), prog.status(top))  # noqa: E731
        s.read_step("first screen", page(1), s.start)
        take("first screen")
        for key in STEPS:
            s.press(key, key, page(STEP_TOPS[key]))
            take(key)
        s.press("find prompt", prog.find_key, prog.find_prompt)
        take("find prompt")
        s.press("find word Enter", SEARCH_WORD + "\r", page(SEARCH_LINE))
        take("find word Enter")
        s.press("help open", prog.help_open, prog.help_shown)
        take("help open")
        s.press("help close", prog.help_close, page(SEARCH_LINE))
        take("help close")
        s.quit("q")
    except BaseException:
        s.kill()
        raise
    return counts


def report_instructions(counts, out):
    """The instructions of each step, with the targets; returns the targets missed."""
    out.write("\ninstructions per step (callgrind, one run; the search counts its typed word)\n")
    missed = []
    for label in ["first screen"] + STEPS + ["find prompt", "find word Enter", "help open",
                                             "help close"]:
        target = INSTRUCTION_TARGETS.get(label)
        verdict = ""
        if target is not None:
            ok = counts[label] <= target
            verdict = "<= %d %s" % (target, "met" if ok else "MISSED")
            if not ok:
                missed.append("%s instructions" % label)
        out.write("  %-16s %10d  %s\n" % (label, counts[label], verdict))
    return missed


# --- reporting

ROWS_OUT = (
    [("first screen", "time ms"), ("first byte ms", ""), ("first screen", "bytes")]
    + [(k, w) for k in STEPS + ["find prompt", "find word Enter", "help open", "help close"]
       for w in ("bytes", "time ms")]
    + [("peak RSS kB", ""), ("cpu ms", ""), ("idle cpu ms", ""), ("idle wakeups", "")]
)

# Times are targets too: a key answers at least as fast as the pager, the first screen comes
# clearly sooner.
TARGETS = {
    ("first screen", "time ms"): 0.8,
    ("Down", "time ms"): 1.0,
    ("Up", "time ms"): 1.0,
    ("PgDn", "time ms"): 1.0,
    ("PgUp", "time ms"): 1.0,
    ("End", "time ms"): 1.0,
    ("Home", "time ms"): 1.0,
    ("find word Enter", "time ms"): 1.0,
    ("Down", "bytes"): 1.0,
    ("Up", "bytes"): 1.0,
    ("PgDn", "bytes"): 1.0,
    ("PgUp", "bytes"): 1.0,
    ("End", "bytes"): 1.0,
    ("Home", "bytes"): 1.0,
    ("peak RSS kB", ""): 1.5,
}


def value(fig, key, what):
    v = fig[key]
    if what == "bytes":
        return v[0]
    if what == "time ms":
        return v[1] * 1000.0
    return v


def summary(values):
    med = statistics.median(values)
    return med, min(values), max(values)


def fmt(x):
    if x >= 100 or x == int(x):
        return "%d" % round(x)
    return "%.2f" % x if x < 10 else "%.1f" % x


def report(progs, results, args, out):
    a, b = progs
    width = 28
    cells = lambda s: "%-8s [%s-%s]" % (fmt(s[0]), fmt(s[1]), fmt(s[2]))  # noqa: E731
    out.write("%-*s %-24s %-24s %6s  %s\n" % (width, "", a.name + " median [range]",
                                              b.name + " median [range]", "ratio", "target"))
    missed = []
    for key, what in ROWS_OUT:
        if key not in results[a.name][0]:
            continue
        sa = summary([value(f, key, what) for f in results[a.name]])
        sb = summary([value(f, key, what) for f in results[b.name]])
        ratio = sa[0] / sb[0] if sb[0] else (1.0 if sa[0] == 0 else float("inf"))
        target = TARGETS.get((key, what))
        verdict = ""
        if target is not None:
            ok = ratio <= target
            verdict = "<= %.1fx %s" % (target, "met" if ok else "MISSED")
            if not ok:
                missed.append("%s %s" % (key, what))
        label = (key + " " + what).strip()
        out.write("%-*s %-24s %-24s %5.2fx  %s\n" % (width, label, cells(sa), cells(sb), ratio,
                                                     verdict))
    return missed


def report_cells(progs, results, out):
    """Where the bytes of each step go, from the screen model: characters printed, how many of
    them left the cell as it was, and the scroll operations (scrolls, inserted or deleted lines)
    that moved rows instead of drawing them again."""
    keys = ["first screen"] + STEPS + ["find prompt", "find word Enter", "help open", "help close"]
    out.write("\nwhere the bytes go (medians): characters printed / of them non-blank onto "
              "the same character / scroll operations\n")
    for key in keys:
        cols = []
        for p in progs:
            figs = results[p.name]
            med = [statistics.median(f[key][i] for f in figs) for i in (2, 3, 4)]
            cols.append("%-8s %5d / %5d / %d" % (p.name, med[0], med[1], med[2]))
        out.write("  %-16s %-30s %s\n" % (key, cols[0], cols[1]))


def shared_libraries(path):
    """The shared libraries a program loads at start (each costs memory and start-up time)."""
    try:
        ldd = subprocess.run(["ldd", path], capture_output=True, text=True)
    except OSError:
        return "?"
    text = ldd.stdout
    if "not a dynamic executable" in ldd.stdout + ldd.stderr:
        return "nothing (static)"
    names = [line.split()[0] for line in text.splitlines() if "=>" in line]
    return " ".join(n.split(".so")[0] for n in names) or "?"


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return "%d CPUs, %s, Linux %s" % (os.cpu_count() or 0, model, platform.release())


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--selfdoc", help="the authoring tool (build/selfdoc); without it and "
                    "without --doc, the pager is measured against itself (a harness check)")
    ap.add_argument("--doc", help="a document file already built from the generated text")
    ap.add_argument("--command", help="run this as our viewer instead, {text} standing for the "
                    "generated text file (for trying out a build that reads text directly)")
    ap.add_argument("--less", default=os.path.abspath(shutil.which("less") or "/usr/bin/less"))
    # Eleven: on a shared machine the median of seven runs of a 0.3 ms step still moves by 20%.
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--idle", type=float, default=3.0, help="seconds of waiting for a key")
    ap.add_argument("--quiet", type=float, default=0.15, help="quiet window, seconds")
    ap.add_argument("--timeout", type=float, default=10.0)
    ap.add_argument("--work", help="directory for the text and the document (default: temp)")
    ap.add_argument("--dump", help="directory to write each step's output bytes of the last run")
    ap.add_argument("--callgrind", metavar="STUB", help="also count each step's instructions "
                    "under callgrind, on a document built with this stub (one with its symbols, "
                    "such as selfdoc-viewer.unstripped); needs --selfdoc")
    args = ap.parse_args()

    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="selfdoc-bench-"))
    os.makedirs(work, exist_ok=True)
    lines, text_file = write_text(work)

    pager = Pager(args.less, text_file)
    if args.command:
        ours = Viewer(None)
        ours.argv = [a.replace("{text}", text_file) for a in args.command.split()]
        ours.argv[0] = os.path.abspath(ours.argv[0])
    elif args.doc:
        ours = Viewer(os.path.abspath(args.doc))
    elif args.selfdoc:
        doc = os.path.join(work, "bench-790.doc")
        subprocess.run([args.selfdoc, "build", "-o", doc, text_file], check=True,
                       stdout=subprocess.DEVNULL)
        ours = Viewer(os.path.abspath(doc))
    else:
        ours = Pager(args.less, text_file)
        ours.name = "less(2)"
    progs = (ours, pager)

    env = {
        "PATH": "/usr/bin:/bin",
        "HOME": os.environ.get("HOME", "/root"),
        "TERM": "xterm-256color",
        "LANG": "C.UTF-8",
        "LESSHISTFILE": "-",  # no history file written between runs
    }
    results = {p.name: [] for p in progs}
    failures = []
    counts = None
    if args.callgrind and args.selfdoc:
        try:
            counts = run_callgrind(args.callgrind, args.selfdoc, lines, text_file, env, args, work)
        except StepFailed as e:
            failures.append("callgrind run: %s" % e)
            sys.stderr.write("FAILED callgrind run: %s\n" % e)
    for i in range(args.runs):
        order = progs if i % 2 == 0 else progs[::-1]
        for prog in order:
            try:
                figures, dump = run_once(prog, lines, env, args, work)
                results[prog.name].append(figures)
                if args.dump:
                    write_dump(args.dump, prog.name, dump)
            except StepFailed as e:
                failures.append("%s run %d: %s" % (prog.name, i + 1, e))
                sys.stderr.write("FAILED %s run %d: %s\n" % (prog.name, i + 1, e))

    out = sys.stdout
    out.write("pty benchmark: %d-line text, %dx%d pseudo-terminal, TERM=xterm-256color, "
              "%d runs each, alternating; quiet window %d ms\n"
              % (LINE_COUNT, COLS, ROWS, args.runs, args.quiet * 1000))
    out.write("machine: %s\n" % machine())
    ver = subprocess.run([args.less, "--version"], capture_output=True, text=True).stdout
    out.write("pager: %s\n" % (ver.splitlines()[0] if ver else "?"))
    for p in progs:
        out.write("%s loads: %s\n" % (p.name, shared_libraries(p.argv[0])))
    out.write("\n")
    missed = []
    if args.runs > 0:
        if any(not results[p.name] for p in progs):
            out.write("no figures: every run of a program failed\n")
            return 1
        missed = report(progs, results, args, out)
        report_cells(progs, results, out)
    if counts is not None:
        missed += report_instructions(counts, out)
    if failures:
        out.write("\n%d failed runs (no figures from them); first:\n%s\n"
                  % (len(failures), failures[0]))
    out.write("\ntargets missed: %s\n" % (", ".join(missed) if missed else "none"))
    return 1 if failures else 0


def write_dump(directory, name, dump):
    os.makedirs(directory, exist_ok=True)
    steps = {}
    for label, data in dump:
        steps.setdefault(label, bytearray()).extend(data)
    for label, data in steps.items():
        path = os.path.join(directory, "%s.%s.bin" % (name, label.replace(" ", "_")))
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    sys.exit(main())
