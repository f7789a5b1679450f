#!/usr/bin/env python3
"""tests/e2e/browser_frames.py - web documents in headless Chromium and on the headless backend.

Each case builds a document with --target html, opens it from file:// in headless Chromium with
a key file (the DOS frame tests' format, docs/dos-testing.md) handed to the page's script, and
reads back the frames the page's backend recorded from its own cells before every wait; the
page's image runs through build/tests/dos_frames with the same keys, and the two must agree
byte for byte, with the same exit code and the same files written. Then: a screenshot of the
first screen against the stored picture, the page's text against the screen, print to disk
as a download, and the warning screen of a damaged page for its ten seconds.

Usage: browser_frames.py BUILD_DIR SOURCE_DIR
"""
import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser  # noqa: E402
from dos_frames import (ALT_D, DOWN, END, ENTER, ESC, F1, FRAME, HOME, MOUSE_DOWN, PGDN,  # noqa: E402
                        PGUP, SCRIPT_END, UP, attr, first_difference, frames_of, keys, line,
                        read, row_text)

NAME = "MANUAL.html"
STUB_LIMIT = 64 * 1024
# The glyphs of code page 437 as the screen shows them: the control range as symbols, 127 as a
# house, 255 as a no-break space.
LOW = ("\u0020\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a"
       "\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190"
       "\u221f\u2194\u25b2\u25bc")
GLYPHS = LOW + bytes(range(32, 127)).decode() + "\u2302" + bytes(range(128, 256)).decode("cp437")
PC_COLOURS = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
              (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
              (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]

IMAGE_TAG = b'<script id="selfdoc-image" type="application/octet-stream">\n'
TAIL = b"\n</script>\n</body>\n</html>\n"


def image_of(page):
    """The binary image a web document carries (program part, container, trailer)."""
    start = page.index(IMAGE_TAG) + len(IMAGE_TAG)
    assert page.endswith(TAIL), "the page does not end with its tail"
    return base64.b64decode(page[start:-len(TAIL)], validate=True)


def with_image(page, image):
    start = page.index(IMAGE_TAG) + len(IMAGE_TAG)
    return page[:start] + base64.b64encode(image) + TAIL


def png_pixels(data):
    """Width, height and rows of RGB triples of a PNG (8-bit RGB or RGBA, not interlaced)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height, kind = 8, b"", 0, 0, 0
    while at < len(data):
        n, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if tag == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and kind in (2, 6) and interlace == 0
        elif tag == b"IDAT":
            idat += body
        at += 12 + n
    raw = zlib.decompress(idat)
    step = 3 if kind == 2 else 4
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind_of_filter = raw[y * (stride + 1)]
        line_bytes = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line_bytes[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind_of_filter == 1:
                line_bytes[i] = (line_bytes[i] + a) & 255
            elif kind_of_filter == 2:
                line_bytes[i] = (line_bytes[i] + b) & 255
            elif kind_of_filter == 3:
                line_bytes[i] = (line_bytes[i] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line_bytes[i] = (line_bytes[i] + (a if pa <= pb and pa <= pc else
                                                  b if pb <= pc else c)) & 255
        rows.append([tuple(line_bytes[x * step:x * step + 3]) for x in range(width)])
        previous = line_bytes
    return width, height, rows


class Runner:
    def __init__(self, build, source):
        self.build = build
        self.source = source
        self.tool = os.path.join(build, "selfdoc")
        self.work = tempfile.mkdtemp(prefix="browser-e2e.")
        self.downloads = os.path.join(self.work, "downloads")
        os.mkdir(self.downloads)
        self.failures = 0
        self.browser = Browser()
        self.browser.page("Page.enable")
        self.browser.call("Browser.setDownloadBehavior", behavior="allow",
                          downloadPath=self.downloads)

    def fail(self, case, message):
        print("browser_e2e: %s: %s" % (case, message), file=sys.stderr)
        self.failures += 1

    def doc(self, name, files, *options):
        folder = tempfile.mkdtemp(dir=self.work, prefix="d.")
        path = os.path.join(folder, NAME)
        subprocess.run([self.tool, "build", "--target", "html", "-o", path, *options, *files],
                       check=True)
        return path

    def text(self, name, lines):
        path = os.path.join(self.work, name)
        with open(path, "w") as f:
            f.write("".join(l + "\n" for l in lines))
        return path

    def open_page(self, page, script):
        """Opens the page with the key file (None: the reader's own input)."""
        setting = "{}" if script is None else "{keys: '%s'}" % base64.b64encode(script).decode()
        b = self.browser
        b.page("Page.navigate", url="about:blank")
        # The print dialog is replaced by a record of the pages it would print.
        added = b.page("Page.addScriptToEvaluateOnNewDocument",
                       source="window.selfdocTest = %s; window.print = () =>"
                       " (selfdocTest.prints = selfdocTest.prints || []).push([...document"
                       ".querySelectorAll('#print pre')].map((p) => p.textContent)"
                       ".join('\\f'));" % setting)["identifier"]
        b.page("Page.navigate", url="file://" + page)
        b.page("Page.removeScriptToEvaluateOnNewDocument", identifier=added)

    def run_page(self, page, script, timeout=60):
        self.open_page(page, script)
        self.browser.wait_for("window.selfdocTest && selfdocTest.exit !== undefined", timeout)
        code = self.browser.evaluate("selfdocTest.exit")
        frames = base64.b64decode(self.browser.evaluate(
            "(() => { let s = ''; for (const f of selfdocTest.frames)"
            " for (let i = 0; i < f.length; i += 4096)"
            " s += String.fromCharCode(...f.subarray(i, i + 4096)); return btoa(s); })()"))
        return code, frames

    def run_host(self, page, script):
        folder = tempfile.mkdtemp(dir=self.work, prefix="h.")
        with open(os.path.join(folder, NAME), "wb") as f:
            f.write(image_of(read(page)))
        with open(os.path.join(folder, "KEYS.BIN"), "wb") as f:
            f.write(script)
        out = subprocess.run([os.path.join(self.build, "tests", "dos_frames"), "--printer", NAME,
                              "KEYS.BIN", "FRAMES.BIN"], cwd=folder, capture_output=True,
                             text=True, check=True)
        return folder, int(out.stdout.strip())

    def download(self, name, timeout=20):
        path = os.path.join(self.downloads, name)
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if os.path.exists(path) and not os.path.exists(path + ".crdownload"):
                return read(path)
            time.sleep(0.05)
        return None

    def compare(self, case, page, script, expect_code, outputs=(), check=None):
        for name in outputs:
            if os.path.exists(os.path.join(self.downloads, name)):
                os.remove(os.path.join(self.downloads, name))
        code, frames = self.run_page(page, script)
        folder, host_code = self.run_host(page, script)
        host_frames = read(os.path.join(folder, "FRAMES.BIN")) or b""
        print("browser_e2e: %s: %d frames, exit %s" % (case, len(frames) // FRAME, code))
        if code != expect_code or host_code != expect_code:
            self.fail(case, "exit code %s in the browser and %s on the host, not %d" %
                      (code, host_code, expect_code))
        if frames != host_frames:
            self.fail(case, "frames differ: " + first_difference(frames, host_frames))
        for name in outputs:
            got, want = self.download(name), read(os.path.join(folder, name))
            if got is None or got != want:
                self.fail(case, "the download %s differs from the host's file (%s and %s bytes)"
                          % (name, "no" if got is None else len(got),
                             "no" if want is None else len(want)))
        if check is not None:
            for message in check(frames_of(frames)):
                self.fail(case, message)

    def close(self):
        self.browser.close()


def main():
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    stub_size = os.path.getsize(os.path.join(build, "selfdoc-html.html"))
    print("browser_e2e: selfdoc-html.html is %d bytes" % stub_size)
    r = Runner(build, source)
    try:
        run_cases(r, build, source, stub_size)
    finally:
        r.close()
    if r.failures == 0:
        shutil.rmtree(r.work)
        print("browser_e2e: all cases passed")
        return 0
    print("browser_e2e: %d failures; files kept in %s" % (r.failures, r.work), file=sys.stderr)
    return 1


def run_cases(r, build, source, stub_size):
    if stub_size > STUB_LIMIT:
        r.fail("stub size", "selfdoc-html.html has %d bytes, more than 64 KiB" % stub_size)
    guide_texts = sorted(os.path.join(source, "docs", "guide", f)
                         for f in os.listdir(os.path.join(source, "docs", "guide")))

    # One section: scrolling, the mouse, find, go to line, help and printing a screen.
    words = ["Line %d of the text%s" % (i, " with a NEEDLE" if i in (30, 61) else "")
             for i in range(1, 101)]
    one = r.doc("one", [r.text("one.txt", words)])

    def one_checks(frames):
        if not row_text(frames[1], 25).startswith(" Top= 2/100"):
            yield "after Down the status line reads %r" % row_text(frames[1], 25)[:16]
        if "Find : " not in row_text(frames[7], 25):
            yield "the Find prompt is not on row 25"
    r.compare("one section", one,
              keys(DOWN, MOUSE_DOWN, PGDN, END, HOME, UP, "F") + line("needle") +
              keys("N") + keys("G") + line("12") + keys("G") + line("$1F") +
              keys(F1, "x", "M", "P", "x", "M", "m", "Q"), 0, check=one_checks)
    # P printed the screen's lines: the print dialog has them, one a line, and shows them alone.
    r.browser.wait_for("selfdocTest.prints")
    r.browser.page("Emulation.setEmulatedMedia", media="print")
    shown = r.browser.evaluate("[getComputedStyle(document.getElementById('print')).display,"
                               " getComputedStyle(document.getElementById('box')).display]")
    r.browser.page("Emulation.setEmulatedMedia", media="")
    if shown != ["block", "none"]:
        r.fail("print screen", "printed, the page shows the text and the screen as %s" % shown)
    prints = r.browser.evaluate("selfdocTest.prints || []")
    printed = prints[0].split("\n") if prints else []
    first = int(printed[0].split()[1]) if printed and printed[0].startswith("Line ") else 0
    if len(printed) < 24 or printed[:24] != [words[first - 1 + i] for i in range(24)]:
        r.fail("print screen", "the print dialog's text begins %r" % printed[:2])

    # 250 sections: the largest menu.
    many = [r.text("s%03d.txt" % i, ["Section %d" % i, "text"]) for i in range(1, 251)]
    many_doc = r.doc("many", ["Part %03d=%s" % (i + 1, p) for i, p in enumerate(many)])
    r.compare("250 sections", many_doc,
              keys(END, ENTER, "Q", PGUP, UP, ENTER, END, "Q", HOME, PGDN, ESC), 0)

    # A section of 790 lines, as many as the line table holds.
    long_doc = r.doc("long", [r.text("long.txt", ["row %d" % i for i in range(1, 791)])])

    def long_checks(frames):
        if not row_text(frames[1], 25).startswith(" Top= 767/790"):
            yield "End does not show the last of 790 lines: %r" % row_text(frames[1], 25)[:16]
    r.compare("790 lines", long_doc, keys(END, PGUP, "G") + line("790") + keys("Q"), 0,
              check=long_checks)

    # Colours of its own: the text yellow on black, the status line white on red.
    colour_doc = r.doc("colours", [guide_texts[0]], "--text-colors", "yellow,black",
                       "--status-colors", "white,red")

    def colour_checks(frames):
        if attr(frames[0], 1, 1) != 0x0E:
            yield "the text is %02X, not yellow on black" % attr(frames[0], 1, 1)
        if attr(frames[0], 1, 25) != 0x4F:
            yield "the status line is %02X, not white on red" % attr(frames[0], 1, 25)
    r.compare("colours", colour_doc, keys(PGDN, "Q"), 0, check=colour_checks)

    # A damaged file: the warning screen, ended by a key. The byte lies in the last block
    # the checksum covers (the first is the program itself).
    damaged = r.doc("damaged", [guide_texts[0]])
    page = read(damaged)
    image = bytearray(image_of(page))
    image[len(image) - 100] ^= 0xFF
    with open(damaged, "wb") as f:
        f.write(with_image(page, bytes(image)))

    def damaged_checks(frames):
        if not frames:
            yield "no frame of the warning screen"
        elif "MANUAL has failed the self-verification test!!" not in row_text(frames[0], 10):
            yield "row 10 reads %r" % row_text(frames[0], 10)
        elif attr(frames[0], 14, 10) != 0x4E:
            yield "the message is not yellow on red"
    r.compare("damaged file", damaged, keys(" "), 0, check=damaged_checks)

    # The bundled guide: the menu, a section, print to disk as a download. The download is the
    # section's text in UTF-8, every line ended by CR LF.
    guide = r.doc("guide", guide_texts, "--title", "The selfdoc guide")
    r.compare("print to disk", guide,
              keys(DOWN, DOWN, ENTER, ALT_D) + line("OUT.TXT") + keys("Q", ESC), 0,
              outputs=["OUT.TXT"])
    section = subprocess.run([r.tool, "extract", guide, "--section", "3"], capture_output=True,
                             check=True).stdout
    got = r.download("OUT.TXT") or b""
    if got != section.replace(b"\n", b"\r\n"):
        r.fail("print to disk", "OUT.TXT is not section 3 in UTF-8 with CR LF (%d bytes)" % len(got))

    live_input(r, one, words)
    screenshot_checks(r, guide, source)
    damaged_wait(r, damaged)
    tool_checks(r, guide)


def live_input(r, one, words):
    """The reader's own keys, wheel and on-screen buttons, as the browser delivers them."""
    r.open_page(one, None)
    b = r.browser
    status = "document.getElementById('text').children[24].textContent"
    b.wait_for(status + ".startsWith(' Top= 1/100')")

    def press(key, code, vk, modifiers=0, text=None):
        b.page("Input.dispatchKeyEvent", type="keyDown", key=key, code=code,
               windowsVirtualKeyCode=vk, modifiers=modifiers, **({"text": text} if text else {}))
        b.page("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
               windowsVirtualKeyCode=vk, modifiers=modifiers)

    def expect(case, prefix):
        try:
            b.wait_for(status + ".startsWith(%r)" % prefix, timeout=10)
        except RuntimeError:
            r.fail("live input", "after %s the status line reads %r" % (case, b.evaluate(status)))

    press("ArrowDown", "ArrowDown", 40)
    expect("Down", " Top= 2/100")
    # A swipe up by three rows scrolls three lines on.
    x, y, row = b.evaluate("(() => { const c = document.getElementById('screen')"
                           ".getBoundingClientRect(); return [c.left + c.width / 2,"
                           " c.top + c.height / 2, c.height / 25]; })()")
    b.page("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
    for step in range(1, 7):
        b.page("Input.dispatchTouchEvent", type="touchMove",
               touchPoints=[{"x": x, "y": y - step * row / 2}])
    b.page("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    expect("a swipe up", " Top= 5/100")
    press("End", "End", 35)
    expect("End", " Top= 77/100")
    b.page("Input.dispatchMouseEvent", type="mouseWheel", x=x, y=y, deltaX=0, deltaY=-16)
    expect("the wheel up", " Top= 76/100")
    bx, by = b.evaluate("(() => { const e = document.querySelector('button[data-key=\"201\"]')"
                        ".getBoundingClientRect(); return [e.left + e.width / 2,"
                        " e.top + e.height / 2]; })()")
    for kind in ("mousePressed", "mouseReleased"):
        b.page("Input.dispatchMouseEvent", type=kind, x=bx, y=by, button="left", clickCount=1)
    expect("the PgUp button", " Top= 52/100")
    # Alt-D and a name typed: the section is downloaded under that name.
    press("d", "KeyD", 68, modifiers=1)
    b.wait_for("document.getElementById('text').children[19].textContent"
               ".startsWith('Filename : ')", timeout=10)
    for c in "w.txt":
        press(c, "Key" + c.upper() if c.isalpha() else "Period",
              ord(c.upper()) if c.isalpha() else 190, text=c)
    press("Enter", "Enter", 13, text="\r")
    got = r.download("w.txt") or b""
    want = "".join(w + "\r\n" for w in words).encode()
    if got != want:
        r.fail("live input", "the download w.txt is not the section (%d bytes)" % len(got))
    # Save as text: the document's text as the viewer writes it to a file.
    b.evaluate("document.getElementById('save').click()")
    saved = r.download("MANUAL.txt") or b""
    if "".join(w + "\n" for w in words).encode() not in saved:
        r.fail("save as text", "MANUAL.txt does not hold the text (%d bytes)" % len(saved))
    press("Escape", "Escape", 27)
    try:
        b.wait_for("selfdocTest.exit !== undefined", timeout=10)
    except RuntimeError:
        r.fail("live input", "Esc did not end the document")


def screenshot_checks(r, guide, source):
    """The first screen drawn: the PC's colours, the menu's box joined, the text in the page."""
    r.open_page(guide, keys())
    r.browser.wait_for("window.selfdocTest && selfdocTest.exit !== undefined")
    frame = frames_of(base64.b64decode(r.browser.evaluate(
        "btoa(String.fromCharCode(...selfdocTest.frames[0]))")))[0]
    text = r.browser.evaluate("[...document.querySelectorAll('#text div')]"
                              ".map((d) => d.textContent).join('\\n')")
    screen = "\n".join("".join(GLYPHS[frame[((row - 1) * 80 + c) * 2]] for c in range(80))
                       for row in range(1, 26))
    if text != screen:
        r.fail("page text", "the page's text is not the screen's")
    title = r.browser.evaluate("document.title")
    if title != "The selfdoc guide":
        r.fail("page title", "the page's title is %r" % title)

    png = r.browser.screenshot()
    box = r.browser.evaluate("(() => { const b = document.getElementById('screen')"
                             ".getBoundingClientRect(); return [b.left, b.top, b.width, b.height];"
                             " })()")
    width, height, pixels = png_pixels(png)
    left, top, w, h = box
    cw, ch = w / 80, h / 25

    def colour_at(x, y):
        return pixels[int(y)][int(x)]

    # Each cell's background where no glyph is drawn: the cell's top left corner, inset.
    wrong = 0
    for row in range(1, 26):
        for column in range(1, 81):
            a = frame[((row - 1) * 80 + column - 1) * 2 + 1]
            ch_byte = frame[((row - 1) * 80 + column - 1) * 2]
            if ch_byte not in (0x20, 0x00, 0xFF):
                continue
            got = colour_at(left + (column - 1) * cw + cw / 2, top + (row - 1) * ch + ch / 2)
            if got != PC_COLOURS[a >> 4]:
                wrong += 1
    if wrong:
        r.fail("screenshot", "%d blank cells are not in their background colour" % wrong)

    # The menu's box: its left edge, a vertical line, runs unbroken down the rows it spans.
    corner = next(((c, row) for row in range(1, 26) for c in range(1, 81)
                   if frame[((row - 1) * 80 + c - 1) * 2] in (0xC9, 0xDA)), None)
    if corner is None:
        r.fail("screenshot", "no box corner on the first screen")
    else:
        column, row = corner
        bottom = next(rr for rr in range(row + 1, 26)
                      if frame[((rr - 1) * 80 + column - 1) * 2] in (0xC8, 0xC0))
        fg = PC_COLOURS[frame[((row - 1) * 80 + column - 1) * 2 + 1] & 15]
        x_cells = left + (column - 1) * cw
        # The line's pixels: in each pixel row, some pixel of the cell is the frame's colour.
        gaps = [y for y in range(int(top + row * ch), int(top + (bottom - 1) * ch))
                if fg not in pixels[y][int(x_cells):int(x_cells + cw)]]
        if gaps:
            r.fail("screenshot", "the box's left edge is broken at %d pixel rows" % len(gaps))

    stored = os.path.join(source, "tests", "e2e", "data", "browser_first_screen.png")
    if os.environ.get("SELFDOC_SAVE_SCREENSHOT"):
        with open(os.environ["SELFDOC_SAVE_SCREENSHOT"], "wb") as f:
            f.write(png)
    if os.path.exists(stored):
        s_width, s_height, s_pixels = png_pixels(read(stored))
        if (s_width, s_height) != (width, height):
            r.fail("screenshot", "%dx%d, the stored picture is %dx%d" %
                   (width, height, s_width, s_height))
        else:
            # Glyphs may differ by a font's hinting at their edges: a few per cent of the
            # pixels may differ, no more.
            differ = sum(1 for y in range(height) for x in range(width)
                         if max(abs(p - q) for p, q in zip(pixels[y][x], s_pixels[y][x])) > 48)
            share = differ / (width * height)
            print("browser_e2e: screenshot: %.2f%% of the pixels differ from the stored one" %
                  (100 * share))
            if share > 0.03:
                r.fail("screenshot", "%.1f%% of the pixels differ from the stored picture" %
                       (100 * share))
    else:
        r.fail("screenshot", "no stored picture %s" % stored)


def damaged_wait(r, damaged):
    """A damaged page with no key: the warning stays its ten seconds, then the page ends."""
    r.open_page(damaged, None)
    r.browser.wait_for("window.selfdocTest && selfdocTest.started")
    time.sleep(2)
    text = r.browser.evaluate("document.getElementById('text').textContent")
    if "has failed the self-verification test!!" not in text:
        r.fail("damaged wait", "the warning is not on the page after 2 s")
    r.browser.wait_for("window.selfdocTest && selfdocTest.exit !== undefined", timeout=40)
    code, took = r.browser.evaluate("[selfdocTest.exit, selfdocTest.ended - selfdocTest.started]")
    print("browser_e2e: damaged page: exit %s after %.1f s" % (code, took / 1000))
    if code != 0 or not 9500 <= took <= 20000:
        r.fail("damaged wait", "exit %s after %.1f s, not 0 after about 10 s" % (code, took / 1000))


def tool_checks(r, guide):
    """The tool reads the page as any document; a changed script is no genuine viewer."""
    out = subprocess.run([r.tool, "verify", guide], capture_output=True, text=True)
    if out.returncode != 0 or "genuine selfdoc viewer" not in out.stdout or "(html)" not in out.stdout:
        r.fail("verify", "verify says: %s" % out.stdout.strip().splitlines()[-1:])
    page = read(guide)
    changed = os.path.join(os.path.dirname(guide), "changed.html")
    with open(changed, "wb") as f:
        f.write(page.replace(b"use strict", b"use strict\"; fetch(\"x\"); \"", 1))
    out = subprocess.run([r.tool, "verify", changed], capture_output=True, text=True)
    if out.returncode == 0 or "genuine" in out.stdout.split("program part:")[1].split("\n")[0]:
        r.fail("verify", "a page with a changed script passes verify: %s" % out.stdout)


if __name__ == "__main__":
    sys.exit(main())
