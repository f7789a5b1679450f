#!/usr/bin/env python3
"""tests/e2e/windows_frames.py - documents for any PC run in DOSBox, under Wine and headless.

Each case builds a document with --target pc on the combined test stub (selfdoc-pc-test.exe:
the Windows test stub with the DOS test stub behind it), runs the one file in a headless DOSBox,
under Wine (in a pseudo-terminal, so that its standard output is a console) and with
build/tests/dos_frames, all three with the same key file, and requires the same exit code, the
same frames byte for byte and the same files written by print to disk; then checks what the
screens must show. Then the shipping stub under Wine: its text output equals selfdoc extract's
(with CR LF line ends), a damaged file gives the self-check's line and exit code 202 there, and
--version names the target. The key file and frames formats are those of docs/dos-testing.md.

Wine runs in a prefix of the test's own temporary folder, without its Mono and Gecko prompts,
and only that prefix's wineserver is ended at the end.

Usage: windows_frames.py BUILD_DIR SOURCE_DIR WINE WINESERVER
"""
import fcntl
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dos_frames  # noqa: E402
from dos_frames import (ALT_D, DOWN, END, ENTER, ESC, F1, FRAME, HOME, MOUSE_DOWN, PGDN,  # noqa: E402
                        PGUP, UP, attr, cut_short, damage, first_difference, frames_of, keys,
                        line, read, row_text, size, with_section_count)

STUB_LIMIT = 48 * 1024
ALT_P = 153


class Runner(dos_frames.Runner):
    def __init__(self, build, source, wine, wineserver):
        super().__init__(build, source)
        self.wine = wine
        self.wineserver = wineserver
        self.prefix = os.path.join(self.work, "wineprefix")
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", HOME=self.work)

    def doc(self, name, files, *options, stub="selfdoc-pc-test.exe"):
        path = os.path.join(self.work, name)
        where = ["--stub", os.path.join(self.build, stub)] if stub else []
        subprocess.run([self.tool, "build", "--target", "pc", *where, "-o", path, *options,
                        *files], check=True, stderr=subprocess.DEVNULL)
        return path

    def run_wine(self, document, script, name="MANUAL.EXE", args=(), timeout=120):
        """The document in a pseudo-terminal of 80 x 25; its output there is drained unread."""
        folder = tempfile.mkdtemp(dir=self.work, prefix="w.")
        shutil.copy(document, os.path.join(folder, name))
        with open(os.path.join(folder, "KEYS.BIN"), "wb") as f:
            f.write(script)
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        started = time.monotonic()
        process = subprocess.Popen([self.wine, name, *args], cwd=folder, stdin=slave,
                                   stdout=slave, stderr=slave, env=self.env,
                                   start_new_session=True)
        os.close(slave)
        while True:
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    data = b""
                if data:
                    continue
            if process.poll() is not None:
                break
            if time.monotonic() - started > timeout:
                process.kill()
                break
        os.close(master)
        return folder, process.wait(), time.monotonic() - started

    def run_wine_piped(self, document, args=(), name="MANUAL.EXE"):
        """The document with standard output and standard error to pipes: no console there."""
        folder = tempfile.mkdtemp(dir=self.work, prefix="p.")
        shutil.copy(document, os.path.join(folder, name))
        out = subprocess.run([self.wine, name, *args], cwd=folder, env=self.env,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return out.returncode, out.stdout, out.stderr

    def fail(self, case, message):
        print("windows_e2e: %s: %s" % (case, message), file=sys.stderr)
        self.failures += 1

    def compare3(self, case, document, script, expect_code, outputs=(), check=None):
        drive, dos_code, dos_time = self.run_dosbox(document, script)
        wine_folder, wine_code, wine_time = self.run_wine(document, script)
        host_folder, host_code = self.run_host(document, script)
        dos = read(os.path.join(drive, "FRAMES.BIN")) or b""
        wine = read(os.path.join(wine_folder, "FRAMES.BIN")) or b""
        host = read(os.path.join(host_folder, "FRAMES.BIN")) or b""
        print("windows_e2e: %s: %d frames, exit %s, %.1f s in DOSBox, %.1f s under Wine" %
              (case, len(wine) // FRAME, wine_code, dos_time, wine_time))
        if (dos_code, wine_code, host_code) != (expect_code,) * 3:
            self.fail(case, "exit code %s in DOSBox, %s under Wine, %s on the host, not %d" %
                      (dos_code, wine_code, host_code, expect_code))
        if len(wine) % FRAME != 0:
            self.fail(case, "the frames file holds %d bytes, not whole frames" % len(wine))
        if wine != host:
            self.fail(case, "Wine's frames differ from the host's: " +
                      first_difference(wine, host).replace("DOSBox", "Wine"))
        if dos != host:
            self.fail(case, "DOSBox's frames differ from the host's: " +
                      first_difference(dos, host))
        for output in outputs:
            files = [read(os.path.join(f, output)) for f in (drive, wine_folder, host_folder)]
            if files[0] is None or files.count(files[0]) != 3:
                self.fail(case, "%s differs: %s bytes in DOSBox, %s under Wine, %s on the host" %
                          ((output,) + tuple(size(f) for f in files)))
        if check is not None:
            for message in check(frames_of(wine), wine_folder):
                self.fail(case, message)

    def close(self):
        if os.path.isdir(self.prefix):
            subprocess.run([self.wineserver, "-k"], env=self.env, check=False,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def frame_cases(r):
    guide_texts = sorted(os.path.join(r.source, "docs", "guide", f)
                         for f in os.listdir(os.path.join(r.source, "docs", "guide")))
    test_stub = os.path.join(r.build, "selfdoc-pc-test.exe")

    # One section: scrolling, the mouse, find, go to line, help and the status line's switch.
    words = ["Line %d of the text%s" % (i, " with a NEEDLE" if i in (30, 61) else "")
             for i in range(1, 101)]
    one = r.doc("one.exe", [r.text("one.txt", words)])

    def one_checks(frames, _folder):
        if not row_text(frames[0], 1).startswith("Line 1 of the text"):
            yield "the first screen's row 1 reads %r" % row_text(frames[0], 1)[:20]
        if not row_text(frames[1], 25).startswith(" Top= 2/100"):
            yield "after Down the status line reads %r" % row_text(frames[1], 25)[:16]
        if "Find : " not in row_text(frames[7], 25):
            yield "the Find prompt is not on row 25"
    r.compare3("one section", one,
               keys(DOWN, MOUSE_DOWN, PGDN, END, HOME, UP, "F") + line("needle") +
               keys("N") + keys("G") + line("12") + keys(F1, "x", "M", "P", "x", "Q"), 0,
               check=one_checks)

    # The bundled guide: the menu, a section, print to disk twice under one name.
    guide = r.doc("guide.exe", guide_texts, "--title", "The selfdoc guide")

    def guide_checks(frames, folder):
        if "The selfdoc guide" not in row_text(frames[0], 2):
            yield "the menu's title bar does not show the document's title"
        out = read(os.path.join(folder, "OUT.TXT")) or b""
        if not out.startswith(b"Troubleshooting\r\n"):
            yield "OUT.TXT does not hold the last section: %r" % out[:30]
        left = [f for f in os.listdir(folder) if "~" in f]
        if left:
            yield "print to disk left temporary files: %s" % left
    r.compare3("bundled guide", guide,
               keys(DOWN, DOWN, ENTER, PGDN, "M", ALT_D) + line("OUT.TXT") +
               keys("Q", END, ENTER, PGDN, ALT_D) + line("OUT.TXT") + keys("Q", HOME, ESC),
               0, outputs=["OUT.TXT"], check=guide_checks)

    # Colours: each part of the screen in the colours the document asks, attribute for
    # attribute the PC's (background * 16 + foreground).
    sections = [r.text("c%d.txt" % i, ["Colour section %d" % i, "text"]) for i in (1, 2)]
    colours = r.doc("colours.exe", sections, "--title", "Colours",
                    "--title-colors", "yellow,red", "--backdrop-colors", "white,green",
                    "--text-colors", "light-cyan,black", "--status-colors", "black,cyan")

    def colour_checks(frames, _folder):
        menu, section = frames[0], frames[1]
        if attr(menu, 40, 2) != 0x4E:
            yield "the title bar is %02X, not yellow on red (4E)" % attr(menu, 40, 2)
        if attr(menu, 1, 24) != 0x2F:
            yield "the backdrop is %02X, not white on green (2F)" % attr(menu, 1, 24)
        if attr(section, 1, 1) != 0x0B:
            yield "the text is %02X, not light cyan on black (0B)" % attr(section, 1, 1)
        if attr(section, 1, 25) != 0x30:
            yield "the status line is %02X, not black on cyan (30)" % attr(section, 1, 25)
    r.compare3("colours", colours, keys(ENTER, "Q", ESC), 0, check=colour_checks)

    # No printer (none in Wine's fresh prefix, none on DOSBox's LPT1, none on the host): print
    # screen and print all say so, and the viewer goes on.
    def printer_checks(frames, _folder):
        said = [i for i, f in enumerate(frames)
                if any("Printer not ready" in row_text(f, row) for row in range(1, 26))]
        if len(said) != 2:
            yield "\"Printer not ready\" shows in frames %s, not in two" % said
    r.compare3("no printer", one, keys("P", " ", ALT_P, " ", "Q"), 0, check=printer_checks)

    # A section of 790 lines, as many as the line table holds.
    long_doc = r.doc("long.exe", [r.text("long.txt", ["row %d" % i for i in range(1, 791)])])

    def long_checks(frames, _folder):
        if not row_text(frames[1], 25).startswith(" Top= 767/790"):
            yield "End does not show the last of 790 lines: %r" % row_text(frames[1], 25)[:16]
    r.compare3("790 lines", long_doc, keys(END, PGUP, "G") + line("790") + keys("Q"), 0,
               check=long_checks)

    # 250 sections: the largest menu.
    many = [r.text("s%03d.txt" % i, ["Section %d" % i, "text"]) for i in range(1, 251)]
    many_doc = r.doc("many.exe", ["Part %03d=%s" % (i + 1, p) for i, p in enumerate(many)])
    r.compare3("250 sections", many_doc,
               keys(END, ENTER, "Q", PGUP, UP, ENTER, END, "Q", HOME, PGDN, ESC), 0)

    # A damaged file: the warning screen, ended by a key.
    damaged = r.doc("damaged.exe", [guide_texts[0]])
    damage(damaged, 100)

    def damaged_checks(frames, _folder):
        if not frames:
            yield "no frame of the warning screen"
        elif "MANUAL has failed the self-verification test!!" not in row_text(frames[0], 10):
            yield "row 10 reads %r" % row_text(frames[0], 10)
        elif attr(frames[0], 14, 10) != 0x4E:
            yield "the message is not yellow on red"
    r.compare3("damaged file", damaged, keys(" "), 0, check=damaged_checks)

    # Refused before any screen: a file that ends inside its header, SectionCount 0.
    cut = r.doc("cut.exe", guide_texts)
    cut_short(cut, test_stub, 30)
    r.compare3("cut short", cut, b"", 200)
    empty = r.doc("empty.exe", [guide_texts[0]])
    with_section_count(empty, test_stub, 0)
    r.compare3("SectionCount 0", empty, b"", 201)
    # Windows' device names are no files: print to disk refuses them as it refuses a device
    # on Linux, and writes nothing.
    for device in ("NUL", "lpt1.txt", "Con"):
        folder, code, _ = r.run_wine(one, keys(ALT_D) + line(device) + keys(" ", "Q"))
        frames = frames_of(read(os.path.join(folder, "FRAMES.BIN")) or b"")
        shown = any("Not a plain file: " + device in row_text(f, row)
                    for f in frames for row in range(1, 26))
        made = [f for f in os.listdir(folder) if f not in ("MANUAL.EXE", "KEYS.BIN", "FRAMES.BIN")]
        if code != 0 or not shown or made:
            r.fail("device name " + device, "exit %s, message %s, files made %s" %
                   (code, "shown" if shown else "not shown", made))
    return guide_texts


def shipping_cases(r, guide_texts):
    # The shipping Windows stub writes the text when its output is no console: the text
    # selfdoc extract gives, each line ended with CR LF, in UTF-8.
    source = r.text("accents.txt", ["Caf\u00e9 au lait \u2500\u2500 \u00bd price", "", "end"])
    for target in ("windows-x86_64", "pc"):
        doc = os.path.join(r.work, "ship-%s.exe" % target)
        subprocess.run([r.tool, "build", "--target", target, "-o", doc, source], check=True,
                       stderr=subprocess.DEVNULL)
        expected = subprocess.run([r.tool, "extract", doc], check=True,
                                  capture_output=True).stdout
        code, out, err = r.run_wine_piped(doc)
        print("windows_e2e: %s, text output: exit %d, %d bytes" % (target, code, len(out)))
        if code != 0 or out != expected.replace(b"\n", b"\r\n"):
            r.fail(target + " text output", "exit %d, %r instead of %r (%r)" %
                   (code, out[:60], expected[:60], err[:100]))
        code, out, _ = r.run_wine_piped(doc, ["--version"])
        if code != 0 or b"windows-x86_64" not in out:
            r.fail(target + " --version", "exit %d, %r" % (code, out[:80]))
        # The command line as Windows passes it, split by the stub itself: an argument with a
        # blank and quotes in it reaches the viewer whole.
        code, _, err = r.run_wine_piped(doc, ['say "hi" there'])
        if code != 2 or b"""MANUAL.EXE: unknown argument 'say "hi" there'""" not in err:
            r.fail(target + " arguments", "exit %d, stderr %r" % (code, err[:160]))
        damaged = os.path.join(r.work, "damaged-%s.exe" % target)
        shutil.copy(doc, damaged)
        damage(damaged, 100)
        code, out, err = r.run_wine_piped(damaged, ["--text"])
        if code != 202 or b"has failed the self-verification test" not in err or out:
            r.fail(target + " damaged text", "exit %d, stdout %r, stderr %r" %
                   (code, out[:40], err[:120]))


def section_case(r):
    # --section N --text: the one section's text, as selfdoc extract --section N gives it.
    parts = [r.text("part%d.txt" % i, ["Part %d" % i, "of two"]) for i in (1, 2)]
    doc = os.path.join(r.work, "two.exe")
    subprocess.run([r.tool, "build", "--target", "windows-x86_64", "-o", doc, *parts],
                   check=True, stderr=subprocess.DEVNULL)
    expected = subprocess.run([r.tool, "extract", "--section", "2", doc], check=True,
                              capture_output=True).stdout
    code, out, err = r.run_wine_piped(doc, ["--section", "2", "--text"])
    if code != 0 or out != expected.replace(b"\n", b"\r\n"):
        r.fail("--section 2", "exit %d, %r instead of %r (%r)" % (code, out, expected, err[:100]))


def main():
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    r = Runner(build, source, sys.argv[3], sys.argv[4])
    try:
        stub_size = os.path.getsize(os.path.join(build, "selfdoc-windows.exe"))
        pc_size = os.path.getsize(os.path.join(build, "selfdoc-pc.exe"))
        print("windows_e2e: selfdoc-windows.exe is %d bytes, selfdoc-pc.exe %d" %
              (stub_size, pc_size))
        if stub_size > STUB_LIMIT:
            r.fail("stub size", "selfdoc-windows.exe has %d bytes, more than 48 KiB" % stub_size)
        guide_texts = frame_cases(r)
        shipping_cases(r, guide_texts)
        section_case(r)
    finally:
        r.close()
    if r.failures == 0:
        shutil.rmtree(r.work)
        print("windows_e2e: all cases passed")
        return 0
    print("windows_e2e: %d failures; files kept in %s" % (r.failures, r.work), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
