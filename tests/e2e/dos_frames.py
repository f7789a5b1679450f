#!/usr/bin/env python3
"""tests/e2e/dos_frames.py - documents and key scripts run in DOSBox and on the headless backend.

Each case builds a document on the DOS test stub, runs it in a headless DOSBox with a key file
and again with build/tests/dos_frames, and requires the same exit code, the same frames byte
for byte and the same files written by print to disk; then checks what the screens must show.
The key file and frames formats are those of docs/dos-testing.md.

Usage: dos_frames.py BUILD_DIR SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

FRAME = 4004
SCRIPT_END = 254
USAGE_EXIT = 2
# The one line the batch file writes before a program whose display is checked afterwards.
MARKER = "MARKER BEFORE THE PROGRAM"
# The free memory the README says the DOS program needs.
NEEDED_KB = 210

# Key codes as the viewer gets them.
ENTER, ESC, F1, ALT_D = 13, 27, 187, 160
HOME, UP, PGUP, END, DOWN, PGDN = 199, 200, 201, 207, 208, 209
MOUSE_DOWN = 129

DOSBOX_CONF = """[sdl]
output=surface
[dosbox]
machine=svga_s3
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[midi]
mpu401=none
mididevice=none
[dos]
keyboardlayout=none
"""


def keys(*items):
    """Key events: numbers are keys, strings are typed (bytes from 128 as characters)."""
    out = bytearray()
    for item in items:
        if isinstance(item, int):
            out += bytes([0, item])
        else:
            for b in item.encode("latin-1"):
                out += bytes([1 if b >= 128 else 0, b])
    return bytes(out)


def line(text):
    return keys(text, ENTER)


class Runner:
    def __init__(self, build, source):
        self.build = build
        self.source = source
        self.tool = os.path.join(build, "selfdoc")
        self.work = tempfile.mkdtemp(prefix="dos-e2e.")
        self.failures = 0

    def doc(self, name, files, *options, stub="selfdoc-dos-test.exe"):
        """A document on the given stub; stub None: the one --target dos takes."""
        path = os.path.join(self.work, name)
        where = ["--stub", os.path.join(self.build, stub)] if stub else []
        subprocess.run([self.tool, "build", "--target", "dos", *where, "-o", path, *options,
                        *files], check=True)
        return path

    def text(self, name, lines):
        path = os.path.join(self.work, name)
        with open(path, "w") as f:
            f.write("".join(l + "\n" for l in lines))
        return path

    def run_dosbox(self, document, script, name="MANUAL.EXE", timeout=120, mono=False,
                   typed=None, short_memory=False, command=None, free_kb=None, snap=False):
        """typed: (character, scan code) pairs put into the BIOS keyboard buffer first;
        short_memory or free_kb: EATMEM.COM leaves 100 KB or that many free; snap: the batch
        file echoes nothing but MARKER before the program, and SNAP.COM writes the display the
        program left to SCREEN.BIN."""
        drive = tempfile.mkdtemp(dir=self.work, prefix="c.")
        shutil.copy(document, os.path.join(drive, name))
        with open(os.path.join(drive, "KEYS.BIN"), "wb") as f:
            f.write(script)
        bat = ["@ECHO OFF", "CLS", "ECHO " + MARKER] if snap else []
        if typed is not None:
            shutil.copy(os.path.join(self.build, "dos", "STUFF.COM"), drive)
            with open(os.path.join(drive, "STUFF.BIN"), "wb") as f:
                f.write(bytes(b for pair in typed for b in pair))
            bat.append("STUFF.COM")
        if short_memory or free_kb is not None:
            shutil.copy(os.path.join(self.build, "dos", "EATMEM.COM"), drive)
            bat.append("EATMEM.COM" + ("" if free_kb is None else " %d" % free_kb))
        # ERRORLEVEL n holds for every code from n on, so the codes are tried from the top.
        bat += [command or name]
        bat += ["IF ERRORLEVEL %d GOTO E%d" % (i, i) for i in range(255, -1, -1)]
        for i in range(256):
            bat += [":E%d" % i, "ECHO %d>EXITCODE.TXT" % i, "GOTO END"]
        bat += [":END"]
        if snap:
            shutil.copy(os.path.join(self.build, "dos", "SNAP.COM"), drive)
            bat.append("SNAP.COM")
        bat += ["EXIT"]
        with open(os.path.join(drive, "RUN.BAT"), "w", newline="") as f:
            f.write("\r\n".join(bat) + "\r\n")
        conf = os.path.join(self.work, "dosbox.conf")
        with open(conf, "w") as f:
            f.write(DOSBOX_CONF.replace("svga_s3", "hercules") if mono else DOSBOX_CONF)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=self.work)
        started = time.monotonic()
        subprocess.run(["dosbox", "-conf", conf, "-c", "mount c " + drive, "-c", "c:",
                        "-c", "RUN.BAT"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=timeout, check=False)
        elapsed = time.monotonic() - started
        code_file = os.path.join(drive, "EXITCODE.TXT")
        code = int(open(code_file).read().strip()) if os.path.exists(code_file) else None
        return drive, code, elapsed

    def run_host(self, document, script, name="MANUAL.EXE", mono=False, short_memory=False):
        folder = tempfile.mkdtemp(dir=self.work, prefix="h.")
        shutil.copy(document, os.path.join(folder, name))
        with open(os.path.join(folder, "KEYS.BIN"), "wb") as f:
            f.write(script)
        out = subprocess.run([os.path.join(self.build, "tests", "dos_frames"),
                              *(["--mono"] if mono else []),
                              *(["--short-memory"] if short_memory else []), name, "KEYS.BIN",
                              "FRAMES.BIN"],
                             cwd=folder, capture_output=True, text=True,
                             check=True)
        return folder, int(out.stdout.strip())

    def fail(self, case, message):
        print("dos_e2e: %s: %s" % (case, message), file=sys.stderr)
        self.failures += 1

    def compare(self, case, document, script, expect_code, outputs=(), check=None, mono=False,
                short_memory=False):
        drive, dos_code, elapsed = self.run_dosbox(document, script, mono=mono,
                                                   short_memory=short_memory)
        folder, host_code = self.run_host(document, script, mono=mono, short_memory=short_memory)
        # A program that never waits leaves no frames file in DOS.
        dos_frames = read(os.path.join(drive, "FRAMES.BIN")) or b""
        host_frames = read(os.path.join(folder, "FRAMES.BIN")) or b""
        print("dos_e2e: %s: %d frames, exit %s, %.1f s in DOSBox" %
              (case, len(dos_frames or b"") // FRAME, dos_code, elapsed))
        if dos_code != expect_code or host_code != expect_code:
            self.fail(case, "exit code %s in DOSBox and %s on the host, not %d" %
                      (dos_code, host_code, expect_code))
        if len(dos_frames) % FRAME != 0:
            self.fail(case, "the frames file holds %d bytes, not whole frames" % len(dos_frames))
        if dos_frames != host_frames:
            self.fail(case, "frames differ: " + first_difference(dos_frames, host_frames))
        for output in outputs:
            dos_file = read(os.path.join(drive, output))
            host_file = read(os.path.join(folder, output))
            if dos_file is None or dos_file != host_file:
                self.fail(case, "%s differs from the host's (%s and %s bytes)" %
                          (output, size(dos_file), size(host_file)))
        if check is not None:
            for message in check(frames_of(dos_frames), drive):
                self.fail(case, message)


def read(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def size(data):
    return "no" if data is None else str(len(data))


def frames_of(data):
    return [data[i:i + FRAME] for i in range(0, len(data or b""), FRAME)]


def row_text(frame, row):
    return bytes(frame[((row - 1) * 80 + c) * 2] for c in range(80)).decode("cp437")


def attr(frame, column, row):
    return frame[((row - 1) * 80 + column - 1) * 2 + 1]


def first_difference(a, b):
    if a is None or b is None:
        return "one side wrote no frames file"
    if len(a) != len(b):
        return "%d frames in DOSBox, %d on the host" % (len(a) // FRAME, len(b) // FRAME)
    i = next(i for i in range(len(a)) if a[i] != b[i])
    frame, at = divmod(i, FRAME)
    if at >= 4000:
        return "frame %d: the cursor (byte %d)" % (frame + 1, at - 4000)
    cell = at // 2
    return "frame %d: row %d column %d (%s)" % (frame + 1, cell // 80 + 1, cell % 80 + 1,
                                                "attribute" if at % 2 else "character")


def damage(path, at):
    with open(path, "r+b") as f:
        f.seek(at)
        b = f.read(1)
        f.seek(at)
        f.write(bytes([b[0] ^ 0xFF]))


def with_section_count(document, stub, count):
    """The document with its SectionCount byte changed and the checksum trailer made right."""
    data = bytearray(read(document))
    data[os.path.getsize(stub)] = count
    n = len(data)
    total = (sum(data[0:512]) + sum(data[n - 517:n - 5])) & 0xFFFFFFFF
    data[n - 4:] = total.to_bytes(4, "little")
    with open(document, "wb") as f:
        f.write(data)


def cut_short(document, stub, keep):
    """The document cut to keep bytes behind the stub, with the checksum trailer made right."""
    data = bytearray(read(document)[:os.path.getsize(stub) + keep])
    n = len(data)
    total = (sum(data[0:512]) + sum(data[n - 517:n - 5])) & 0xFFFFFFFF
    data[n - 4:] = total.to_bytes(4, "little")
    with open(document, "wb") as f:
        f.write(data)


def screen_rows(frame):
    return [row_text(frame, row) for row in range(1, 26)]


def check_left_readable(r, case, drive, expect_rows):
    """The display after a text path: the marker line the batch file wrote before the program
    still there, and under it the rows expected, all in the shell's own light grey on black
    (the program left the screen alone, not its blank cells in black on black)."""
    frame = read(os.path.join(drive, "SCREEN.BIN"))
    if frame is None or len(frame) != FRAME:
        r.fail(case, "SNAP.COM wrote no screen")
        return
    rows = screen_rows(frame)
    marker = next((i for i, t in enumerate(rows) if t.startswith(MARKER)), None)
    if marker is None:
        r.fail(case, "the line written before the program is gone: %r" % rows[:3])
        return
    for k, expected in enumerate([MARKER] + expect_rows):
        row = marker + k + 1
        if row > 25 or expected not in rows[row - 1]:
            r.fail(case, "row %d reads %r, not %r" % (row, rows[min(row, 25) - 1], expected))
            continue
        shown = [attr(frame, c, row) for c in range(1, len(rows[row - 1].rstrip()) + 1)]
        if any(a != 0x07 for a in shown):
            r.fail(case, "row %d is not light grey on black: %s" % (row, sorted(set(shown))))
    if frame[4002] != 1:
        r.fail(case, "the cursor is hidden")


def check_last_line_readable(r, case, drive, text):
    """The display after a text path longer than the screen: its last line there, in the
    shell's light grey on black."""
    frame = read(os.path.join(drive, "SCREEN.BIN"))
    if frame is None or len(frame) != FRAME:
        r.fail(case, "SNAP.COM wrote no screen")
        return
    rows = screen_rows(frame)
    row = next((i + 1 for i, t in enumerate(rows) if text in t), None)
    if row is None:
        r.fail(case, "%r is not on the screen" % text)
        return
    shown = [attr(frame, c, row) for c in range(1, len(rows[row - 1].rstrip()) + 1)]
    if any(a != 0x07 for a in shown):
        r.fail(case, "row %d is not light grey on black: %s" % (row, sorted(set(shown))))


def check_crlf(r, case, data, must_hold):
    if not data or must_hold not in data:
        r.fail(case, "the output does not hold %r: %r" % (must_hold, (data or b"")[:60]))
    elif not data.endswith(b"\r\n") or b"\n" in data.replace(b"\r\n", b""):
        r.fail(case, "not every line of the output ends with CR LF")


def text_paths(r):
    """--version, --help, --text, an unknown option and output to a file leave the display as
    they found it, and end their lines with CR LF."""
    three = r.doc("three.exe", [r.text("three.txt", ["First line", "Second line", "Third line"])],
                  stub=None)
    cases = [
        ("--version", "MANUAL.EXE --version", 0, ["MANUAL.EXE: selfdoc viewer"]),
        ("unknown option", "MANUAL.EXE --bogus", USAGE_EXIT,
         ["MANUAL.EXE: unknown argument '--bogus'"]),
        ("--text", "MANUAL.EXE --text", 0, ["First line", "Second line", "Third line"]),
        # Longer than the screen: the marker scrolls away; the help's last line must be legible.
        ("--help", "MANUAL.EXE --help", 0, None),
        ("text to a file", "MANUAL.EXE > TEXT.OUT", 0, []),
        ("--help to a file", "MANUAL.EXE --help > HELP.OUT", 0, []),
        ("--version to a file", "MANUAL.EXE --version > VERSION.OUT", 0, []),
    ]
    for case, command, expect_code, rows in cases:
        drive, code, _ = r.run_dosbox(three, b"", command=command, snap=True)
        print("dos_e2e: %s: exit %s" % (case, code))
        if code != expect_code:
            r.fail(case, "exit code %s, not %d" % (code, expect_code))
        if rows is None:
            check_last_line_readable(r, case, drive, "show the viewer's version and target")
        else:
            check_left_readable(r, case, drive, rows)
        if "TEXT.OUT" in command:
            check_crlf(r, case, read(os.path.join(drive, "TEXT.OUT")),
                       b"First line\r\nSecond line\r\nThird line\r\n")
        if "HELP.OUT" in command:
            check_crlf(r, case, read(os.path.join(drive, "HELP.OUT")), b"Usage: MANUAL.EXE")
        if "VERSION.OUT" in command:
            check_crlf(r, case, read(os.path.join(drive, "VERSION.OUT")), b"target dos")


def memory_need(r, guide_texts):
    """With memory enough to load the program but not for a section's block and its lines at
    once, the reader gets the message box, not an error on the way; with enough, the text."""
    def message(frames, _drive):
        if len(frames) != 1 or "Insufficient Memory to Execute" not in row_text(frames[0], 19):
            yield "no message of short memory on row 19"
    one = r.doc("need1.exe", [guide_texts[0]])
    menu = r.doc("need2.exe", guide_texts)
    for free_kb in (160, 180, 198):
        for case, document in (("one section", one), ("menu", menu)):
            drive, code, _ = r.run_dosbox(document, keys(ENTER), free_kb=free_kb)
            frames = frames_of(read(os.path.join(drive, "FRAMES.BIN")))
            name = "%d KB free, %s" % (free_kb, case)
            print("dos_e2e: %s: %d frames, exit %s" % (name, len(frames), code))
            if code != 0:
                r.fail(name, "exit code %s, not 0" % code)
            for problem in message(frames, drive):
                r.fail(name, problem)
    # The figure the README gives: with that much free, the one-section text shows.
    drive, code, _ = r.run_dosbox(one, b"", free_kb=NEEDED_KB)
    frames = frames_of(read(os.path.join(drive, "FRAMES.BIN")))
    print("dos_e2e: %d KB free: %d frames, exit %s" % (NEEDED_KB, len(frames), code))
    if code != SCRIPT_END or len(frames) != 1 or not row_text(frames[0], 25).startswith(" Top="):
        r.fail("%d KB free" % NEEDED_KB, "the text did not show (exit %s)" % code)


def main():
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    r = Runner(build, source)
    # The stub stays small: at most 32 KiB.
    stub_size = os.path.getsize(os.path.join(build, "selfdoc-dos.exe"))
    print("dos_e2e: selfdoc-dos.exe is %d bytes" % stub_size)
    if stub_size > 32768:
        r.fail("stub size", "selfdoc-dos.exe has %d bytes, more than 32 KiB" % stub_size)
    test_stub = os.path.join(build, "selfdoc-dos-test.exe")
    guide_texts = sorted(os.path.join(source, "docs", "guide", f)
                         for f in os.listdir(os.path.join(source, "docs", "guide")))

    # One section: scrolling, find, find next, go to line, help and the status line's switch.
    words = ["Line %d of the text%s" % (i, " with a NEEDLE" if i in (30, 61) else "")
             for i in range(1, 101)]
    one = r.doc("one.exe", [r.text("one.txt", words)])

    def one_checks(frames, _drive):
        last_row = row_text(frames[1], 25)
        if not last_row.startswith(" Top= 2/100"):
            yield "after Down the status line reads %r" % last_row[:16]
        if "Find : " not in row_text(frames[7], 25):
            yield "the Find prompt is not on row 25"
    r.compare("one section", one,
              keys(DOWN, MOUSE_DOWN, PGDN, END, HOME, UP, "F") + line("needle") +
              keys("N") + keys("G") + line("12") + keys("G") + line("$1F") +
              keys(F1, "x", "M", "P", "x", "M", "m", "Q"), 0, check=one_checks)

    # The bundled guide: the menu, letter jumps, sections and print to disk.
    guide = r.doc("guide.exe", guide_texts, "--title", "The selfdoc guide")

    def guide_checks(frames, drive):
        if "The selfdoc guide" not in row_text(frames[0], 2):
            yield "the menu's title bar does not show the document's title"
        out = read(os.path.join(drive, "OUT.TXT")) or b""
        if not out.endswith(b"\r\n") or b"\n" in out.replace(b"\r\n", b""):
            yield "OUT.TXT does not end every line with CR LF"
        if not out.startswith(b"Troubleshooting\r\n"):
            yield "OUT.TXT does not hold the last section: %r" % out[:30]
        left = [f for f in os.listdir(drive) if f.upper().endswith((".$$$", ".OLD"))]
        if left:
            yield "print to disk left temporary files: %s" % left
    # Print to disk twice under one name: the second, from the last section, replaces the first.
    r.compare("bundled guide", guide,
              keys(DOWN, DOWN, "F", "c", "C", ENTER, PGDN, "M", ALT_D) + line("OUT.TXT") +
              keys("Q", END, ENTER, PGDN, ALT_D) + line("OUT.TXT") + keys("Q", HOME, ESC),
              0, outputs=["OUT.TXT"], check=guide_checks)

    # The menu on a monochrome display takes the pick list's monochrome colours: the frame
    # white on black, the highlight white on black.
    def mono_checks(frames, _drive):
        box_left = next(c for c in range(1, 81) if frames[0][((7 - 1) * 80 + c - 1) * 2] == 218)
        if attr(frames[0], box_left, 7) != 0x0F:
            yield "the box's frame is %02X, not white on black" % attr(frames[0], box_left, 7)
        if attr(frames[0], box_left + 1, 8) != 0x0F:
            yield "the highlight is %02X, not white on black" % attr(frames[0], box_left + 1, 8)
    r.compare("monochrome menu", guide, keys(DOWN, END, ENTER, "Q", ESC), 0, check=mono_checks,
              mono=True)

    # A section of 790 lines, as many as the line table holds.
    long_doc = r.doc("long.exe", [r.text("long.txt", ["row %d" % i for i in range(1, 791)])])

    def long_checks(frames, _drive):
        if not row_text(frames[1], 25).startswith(" Top= 767/790"):
            yield "End does not show the last of 790 lines: %r" % row_text(frames[1], 25)[:16]
    r.compare("790 lines", long_doc, keys(END, PGUP, "G") + line("790") + keys("Q"), 0,
              check=long_checks)

    # 250 sections: the largest menu.
    many = [r.text("s%03d.txt" % i, ["Section %d" % i, "text"]) for i in range(1, 251)]
    many_doc = r.doc("many.exe", ["Part %03d=%s" % (i + 1, p) for i, p in enumerate(many)])
    r.compare("250 sections", many_doc,
              keys(END, ENTER, "Q", PGUP, UP, ENTER, END, "Q", HOME, PGDN, ESC), 0)

    # A damaged file: the warning screen, ended by a key.
    damaged = r.doc("damaged.exe", [guide_texts[0]])
    damage(damaged, 100)

    def damaged_checks(frames, _drive):
        if not frames:
            yield "no frame of the warning screen"
        elif "MANUAL has failed the self-verification test!!" not in row_text(frames[0], 10):
            yield "row 10 reads %r" % row_text(frames[0], 10)
        elif attr(frames[0], 14, 10) != 0x4E:
            yield "the message is not yellow on red"
    r.compare("damaged file", damaged, keys(" "), 0, check=damaged_checks)

    # Memory short: the message, then a cleared screen and exit code 0.
    def memory_checks(frames, _drive):
        if len(frames) != 1 or "Insufficient Memory to Execute" not in row_text(frames[0], 19):
            yield "no message of short memory on row 19"
    r.compare("short memory", r.doc("memory.exe", [guide_texts[0]]), keys(" "), 0,
              check=memory_checks, short_memory=True)

    # A document whose file ends inside its header: exit code 200.
    cut = r.doc("cut.exe", guide_texts)
    cut_short(cut, test_stub, 30)
    r.compare("cut short", cut, b"", 200)

    # SectionCount 0: refused with exit code 201 before any screen.
    empty = r.doc("empty.exe", [guide_texts[0]])
    with_section_count(empty, test_stub, 0)
    r.compare("SectionCount 0", empty, b"", 201)

    # The shipping stub on a damaged document: exit code 0 after the warning's ten seconds.
    shipped = r.doc("shipped.exe", [guide_texts[0]], stub=None)
    damage(shipped, 100)
    _, code, elapsed = r.run_dosbox(shipped, b"")
    print("dos_e2e: shipping stub, damaged: exit %s after %.1f s" % (code, elapsed))
    if code != 0:
        r.fail("shipping stub", "exit code %s, not 0" % code)
    if not 9.5 <= elapsed <= 40:
        r.fail("shipping stub", "the warning lasted %.1f s, not about 10" % elapsed)

    # The shipping stub through its real keyboard: keys typed into the BIOS buffer before it
    # starts (Down, Alt-D, a file name, Enter, Q) must write the same file as the host's run.
    typed_doc = r.doc("typed.exe", [guide_texts[2]], stub=None)
    bios_keys = [(0, 0x50), (0, 0x20)] + [(ord(c), 0) for c in "OUT.TXT"] + [(13, 0x1C),
                                                                           (ord("Q"), 0x10)]
    drive, code, _ = r.run_dosbox(typed_doc, b"", typed=bios_keys)
    folder, host_code = r.run_host(typed_doc, keys(DOWN, ALT_D) + line("OUT.TXT") + keys("Q"))
    print("dos_e2e: shipping stub, typed keys: exit %s" % code)
    if code != 0 or host_code != 0:
        r.fail("typed keys", "exit code %s in DOSBox and %s on the host, not 0" % (code, host_code))
    dos_out = read(os.path.join(drive, "OUT.TXT"))
    if dos_out is None or dos_out != read(os.path.join(folder, "OUT.TXT")):
        r.fail("typed keys", "OUT.TXT (%s bytes) differs from the host's" % size(dos_out))

    # Standard output redirected to a file is no screen: the text goes there; --version names
    # the target.
    drive, code, _ = r.run_dosbox(typed_doc, b"", command="MANUAL.EXE > TEXT.OUT")
    text = read(os.path.join(drive, "TEXT.OUT")) or b""
    print("dos_e2e: text to a file: exit %s, %d bytes" % (code, len(text)))
    if code != 0 or b"Keys of the viewer" not in text:
        r.fail("text output", "exit code %s, %d bytes of text" % (code, len(text)))
    drive, code, _ = r.run_dosbox(typed_doc, b"", command="MANUAL.EXE --version > VERSION.OUT")
    version = read(os.path.join(drive, "VERSION.OUT")) or b""
    if code != 0 or b"dos" not in version:
        r.fail("--version", "exit code %s, output %r" % (code, version[:80]))

    text_paths(r)
    memory_need(r, guide_texts)

    if r.failures == 0:
        shutil.rmtree(r.work)
        print("dos_e2e: all cases passed")
        return 0
    print("dos_e2e: %d failures; files kept in %s" % (r.failures, r.work), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
