# bench/screen_model.py - a small xterm screen model, so the benchmark can tell what a program shows.
#
# It keeps characters only (no colours): enough to check that after a key the rows hold the lines
# they should. It knows the sequences that curses and the pager send for TERM=xterm-256color:
# cursor moves, erases, insert and delete of lines and characters, scroll regions, index and
# reverse index, repeat, the alternate screen and the DEC line-drawing set. A sequence it does not
# know is counted in `unknown`, so a check can refuse a run instead of trusting a wrong screen.

import codecs

# The DEC special graphics set, as far as curses uses it for lines and corners.
_DEC_GRAPHICS = {
    "j": "┘", "k": "┐", "l": "┌", "m": "└", "n": "┼", "q": "─", "t": "├", "u": "┤",
    "v": "┴", "w": "┬", "x": "│", "a": "▒", "`": "◆", "f": "°", "g": "±", "~": "·",
    "o": "⎺", "s": "⎽", "y": "≤", "z": "≥", "{": "π", "|": "≠", "}": "£", "0": "█",
}


class Screen:
    def __init__(self, rows=25, cols=80, reply=None):
        self.rows = rows
        self.cols = cols
        self.reply = reply  # called with bytes the terminal would answer (cursor reports)
        self.unknown = []
        self.app_cursor = False  # DECCKM: cursor keys send ESC O x
        self.exited_alt = False
        self._decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        self._state = "ground"
        self._seq = ""
        self._main = self._blank_grid()
        self._alt = self._blank_grid()
        self.grid = self._main
        self.in_alt = False
        self.r = 0
        self.c = 0
        self._wrap_pending = False
        self._top = 0
        self._bot = rows - 1
        self._saved = (0, 0)
        self._saved_alt_entry = (0, 0)
        self._charsets = ["B", "B"]
        self._shift = 0
        self._last_char = " "
        self._autowrap = True
        self._insert = False  # IRM: printing shifts the rest of the row right
        # Counters for telling where bytes go: characters printed, those other than blanks that
        # left their cell as it was (a redraw of an unchanged cell, or one that only changes
        # colour, which is not modelled), and scroll operations.
        self.printed = 0
        self.unchanged = 0
        self.scrolls = 0

    def _blank_grid(self):
        return [[" "] * self.cols for _ in range(self.rows)]

    def row_text(self, r):
        """Row r (0-based) as a string of exactly cols characters."""
        return "".join(self.grid[r])

    def text(self):
        return "\n".join(self.row_text(r).rstrip() for r in range(self.rows))

    # --- input

    def feed(self, data: bytes):
        for ch in self._decoder.decode(data):
            self._step(ch)

    def _step(self, ch):
        st = self._state
        if st == "ground":
            o = ord(ch)
            if o == 0x1B:
                self._state = "esc"
                self._seq = ""
            elif o < 0x20 or o == 0x7F:
                self._control(ch)
            else:
                self._print(ch)
        elif st == "esc":
            self._escape(ch)
        elif st == "csi":
            o = ord(ch)
            if 0x40 <= o <= 0x7E:
                self._state = "ground"
                self._csi(self._seq, ch)
            elif o == 0x1B:  # an interrupted sequence: start again
                self._state = "esc"
                self._seq = ""
            else:
                self._seq += ch
        elif st == "charset":
            self._charsets[self._seq_index] = ch
            self._state = "ground"
        elif st in ("osc", "dcs"):
            # Strings end with BEL (OSC only) or ESC \.
            if ch == "\x07" and st == "osc":
                self._state = "ground"
            elif ch == "\x1b":
                self._state = st + "_esc"
        elif st in ("osc_esc", "dcs_esc"):
            self._state = "ground" if ch == "\\" else st[:3]
        elif st == "esc_hash" or st == "esc_space":
            self._state = "ground"

    def _control(self, ch):
        if ch == "\r":
            self.c = 0
            self._wrap_pending = False
        elif ch in "\n\x0b\x0c":
            self._linefeed()
        elif ch == "\b":
            self._wrap_pending = False
            if self.c > 0:
                self.c -= 1
        elif ch == "\t":
            self._wrap_pending = False
            self.c = min(self.cols - 1, (self.c // 8 + 1) * 8)
        elif ch == "\x0e":
            self._shift = 1
        elif ch == "\x0f":
            self._shift = 0
        # BEL and the rest do nothing on the screen.

    def _print(self, ch):
        if self._charsets[self._shift] == "0":
            ch = _DEC_GRAPHICS.get(ch, ch)
        if self._wrap_pending and self._autowrap:
            self.c = 0
            self._linefeed()
        self._wrap_pending = False
        if self._insert:
            row = self.grid[self.r]
            row.insert(self.c, " ")
            del row[self.cols :]
        self.printed += 1
        if ch != " " and self.grid[self.r][self.c] == ch:
            self.unchanged += 1
        self.grid[self.r][self.c] = ch
        self._last_char = ch
        if self.c == self.cols - 1:
            self._wrap_pending = True
        else:
            self.c += 1

    def _linefeed(self):
        self._wrap_pending = False
        if self.r == self._bot:
            self._scroll_up(self._top, self._bot, 1)
        elif self.r < self.rows - 1:
            self.r += 1

    def _reverse_index(self):
        self._wrap_pending = False
        if self.r == self._top:
            self._scroll_down(self._top, self._bot, 1)
        elif self.r > 0:
            self.r -= 1

    def _scroll_up(self, top, bot, n):
        self.scrolls += 1
        n = min(n, bot - top + 1)
        del self.grid[top : top + n]
        for _ in range(n):
            self.grid.insert(bot - n + 1, [" "] * self.cols)

    def _scroll_down(self, top, bot, n):
        self.scrolls += 1
        n = min(n, bot - top + 1)
        del self.grid[bot - n + 1 : bot + 1]
        for _ in range(n):
            self.grid.insert(top, [" "] * self.cols)

    def _escape(self, ch):
        self._state = "ground"
        if ch == "[":
            self._state = "csi"
            self._seq = ""
        elif ch == "]":
            self._state = "osc"
        elif ch == "P":
            self._state = "dcs"
        elif ch in "()*+":
            self._state = "charset"
            self._seq_index = 0 if ch == "(" else 1
        elif ch == "#":
            self._state = "esc_hash"
        elif ch == " ":
            self._state = "esc_space"
        elif ch == "7":
            self._saved = (self.r, self.c)
        elif ch == "8":
            self.r, self.c = self._saved
            self._wrap_pending = False
        elif ch == "M":
            self._reverse_index()
        elif ch == "D":
            self._linefeed()
        elif ch == "E":
            self.c = 0
            self._linefeed()
        elif ch == "c":
            self.__init__(self.rows, self.cols, self.reply)
        elif ch in "=>":
            pass  # keypad modes
        else:
            self.unknown.append("ESC " + ch)

    def _csi(self, seq, final):
        private = ""
        if seq and seq[0] in "?>=<":
            private, seq = seq[0], seq[1:]
        inter = ""
        while seq and 0x20 <= ord(seq[-1]) <= 0x2F:
            inter = seq[-1] + inter
            seq = seq[:-1]
        try:
            params = [int(p) if p else 0 for p in seq.split(";")] if seq else []
        except ValueError:
            self.unknown.append("CSI " + private + seq + inter + final)
            return

        def p(i, default=1):
            v = params[i] if i < len(params) else 0
            return v if v else default

        if inter:
            return  # e.g. DECSCUSR (cursor shape)
        if private == "?":
            if final in "hl":
                on = final == "h"
                for mode in params:
                    self._private_mode(mode, on)
            return  # other private requests change nothing on the screen
        if private:
            if final == "c":
                return  # secondary attributes: nobody waits for them here
            return
        rows, cols = self.rows, self.cols
        if final not in "bm":
            self._wrap_pending = False
        if final in "Hf":
            self.r = min(rows - 1, p(0) - 1)
            self.c = min(cols - 1, p(1) - 1)
        elif final == "A":
            self.r = max(0, self.r - p(0))
        elif final == "B" or final == "e":
            self.r = min(rows - 1, self.r + p(0))
        elif final == "C" or final == "a":
            self.c = min(cols - 1, self.c + p(0))
        elif final == "D":
            self.c = max(0, self.c - p(0))
        elif final == "E":
            self.r = min(rows - 1, self.r + p(0))
            self.c = 0
        elif final == "F":
            self.r = max(0, self.r - p(0))
            self.c = 0
        elif final in "G`":
            self.c = min(cols - 1, p(0) - 1)
        elif final == "d":
            self.r = min(rows - 1, p(0) - 1)
        elif final == "J":
            mode = p(0, 0)
            if mode == 0:
                self._erase_row(self.r, self.c, cols)
                for r in range(self.r + 1, rows):
                    self._erase_row(r, 0, cols)
            elif mode == 1:
                for r in range(0, self.r):
                    self._erase_row(r, 0, cols)
                self._erase_row(self.r, 0, self.c + 1)
            else:
                for r in range(rows):
                    self._erase_row(r, 0, cols)
        elif final == "K":
            mode = p(0, 0)
            if mode == 0:
                self._erase_row(self.r, self.c, cols)
            elif mode == 1:
                self._erase_row(self.r, 0, self.c + 1)
            else:
                self._erase_row(self.r, 0, cols)
        elif final == "X":
            self._erase_row(self.r, self.c, min(cols, self.c + p(0)))
        elif final == "@":
            row = self.grid[self.r]
            n = min(p(0), cols - self.c)
            row[self.c : self.c] = [" "] * n
            del row[cols:]
        elif final == "P":
            row = self.grid[self.r]
            n = min(p(0), cols - self.c)
            del row[self.c : self.c + n]
            row.extend([" "] * n)
        elif final == "L":
            if self._top <= self.r <= self._bot:
                self._scroll_down(self.r, self._bot, p(0))
                self.c = 0
        elif final == "M":
            if self._top <= self.r <= self._bot:
                self._scroll_up(self.r, self._bot, p(0))
                self.c = 0
        elif final == "S":
            self._scroll_up(self._top, self._bot, p(0))
        elif final == "T":
            self._scroll_down(self._top, self._bot, p(0))
        elif final == "r":
            top = p(0) - 1
            bot = p(1, rows) - 1
            if 0 <= top < bot < rows:
                self._top, self._bot = top, bot
                self.r, self.c = 0, 0
        elif final == "b":
            for _ in range(p(0)):
                self._print(self._last_char)
        elif final == "m":
            pass  # colours and attributes are not modelled
        elif final == "s":
            self._saved = (self.r, self.c)
        elif final == "u":
            self.r, self.c = self._saved
        elif final == "n":
            if p(0, 0) == 6 and self.reply:
                self.reply(b"\x1b[%d;%dR" % (self.r + 1, self.c + 1))
        elif final == "c":
            if self.reply:
                self.reply(b"\x1b[?62;22c")
        elif final in "hl":
            for mode in params:
                if mode == 4:
                    self._insert = final == "h"
                # other ANSI modes (keyboard lock, send-receive, newline) are left alone
        elif final in "ti":
            pass  # window operations, media copy
        else:
            self.unknown.append("CSI " + seq + final)

    def _private_mode(self, mode, on):
        if mode == 1:
            self.app_cursor = on
        elif mode == 7:
            self._autowrap = on
        elif mode in (47, 1047, 1049):
            if on and not self.in_alt:
                if mode == 1049:
                    self._saved_alt_entry = (self.r, self.c)
                self._alt = self._blank_grid()
                self.grid = self._alt
                self.in_alt = True
            elif not on and self.in_alt:
                self.grid = self._main
                self.in_alt = False
                self.exited_alt = True
                if mode == 1049:
                    self.r, self.c = self._saved_alt_entry
        # cursor visibility, mouse reports, bracketed paste: nothing to model

    def _erase_row(self, r, start, end):
        row = self.grid[r]
        for c in range(start, min(end, self.cols)):
            row[c] = " "
