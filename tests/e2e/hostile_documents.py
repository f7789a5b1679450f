#!/usr/bin/env python3
"""tests/e2e/hostile_documents.py - damaged and hostile document files, byte by byte.

The files are built here from the container layout itself, not with the selfdoc tool, so that
every field can hold what a valid document never has: the stub's bytes, then the container at
DocumentOffset (the stub's size) with absolute positions, then (several sections) a filler byte,
then the 4-byte trailer, the sum of bytes 0 to 511 and N-517 to N-6 as u32, least significant
byte first.

  hostile_documents.py cases STUB OUTDIR   writes OUTDIR/NAME for every case and prints the
                                           table: NAME <tab> EXPECT <tab> DETAIL
  hostile_documents.py seeds CORPUS        writes small seed inputs for the fuzz targets into
                                           CORPUS/<target>/

EXPECT is what the viewer must do with the file:
  text      shows the text; DETAIL is a pattern (grep -E) of its screen; Q ends it with status 0
  menu      shows the contents menu; DETAIL is a pattern; Esc ends it with status 0
  empty     shows the contents menu; Enter opens an empty section (DETAIL: its status line)
  refused   ends at once with the exit status and one-line message in DETAIL ("CODE|TEXT")
  warning   shows the self-check's warning; a key ends it with status 0
"""

import os
import struct
import sys

END_OF_LINE = 234
RECORD_SIZE = 67
HEADER_SIZE = 71


def checksum(data):
    n = len(data)
    return (sum(data[:512]) + sum(data[n - 517:n - 5])) & 0xFFFFFFFF


def with_trailer(body):
    """The body followed by a trailer that makes the self-check pass."""
    data = bytearray(body) + b"\0\0\0\0"
    data[-4:] = struct.pack("<I", checksum(data))
    return bytes(data)


def field(text, capacity, length=None):
    text = bytes(text)
    n = len(text) if length is None else length
    return bytes([n]) + text[:capacity].ljust(capacity, b"\0")


def encode(lines):
    """The 4-bit code: the 15 most frequent bytes as one nibble, the rest escaped."""
    stream = b"".join(bytes(line) + bytes([END_OF_LINE]) for line in lines)
    counts = [0] * 256
    for b in stream:
        counts[b] += 1
    order = sorted(range(256), key=lambda b: (-counts[b], b))
    symbols = bytes(order[:15])
    nibbles = []
    for b in stream:
        if b in symbols:
            nibbles.append(symbols.index(b))
        else:
            nibbles += [15, b >> 4, b & 15]
    if len(nibbles) % 2:
        nibbles.append(15)  # an unfinished escape, dropped by the decoder
    block = bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, len(nibbles), 2))
    return symbols, block


def padded(block, size, symbols):
    """The block grown to size bytes with nibbles of a symbol that ends no line: an unfinished
    last line, which the decoder drops."""
    assert len(block) <= size
    n = next(i for i, b in enumerate(symbols) if b != END_OF_LINE)
    return block + bytes([n << 4 | n]) * (size - len(block))


def record(title=b"Section", symbols=bytes(15), position=0, size=0, printing=1,
           text=(7, 1), status=(0, 7), title_length=None):
    return (field(title, 40, title_length) + bytes(symbols) +
            struct.pack("<IH", position & 0xFFFFFFFF, size & 0xFFFF) +
            bytes([printing, text[0], text[1], status[0], status[1]]))


def one_section(stub, block, symbols, **fields):
    body = bytes(stub) + b"\1" + record(symbols=symbols, **fields) + bytes(block)
    return with_trailer(body)


class Section:
    def __init__(self, title, lines=None, block=None, symbols=None, position=None, size=None,
                 **fields):
        if lines is not None:
            symbols, block = encode(lines)
        self.title = title
        self.block = block or b""
        self.symbols = symbols or bytes(15)
        self.position = position  # None: where the block is written
        self.size = size  # None: the block's length
        self.fields = fields


def multi_section(stub, sections, title=b"Hostile documents", colors=(15, 1, 7, 1, 176),
                  count=None, table_position=None, title_length=None, filler=True,
                  cut=None, fix=True):
    """A multi-section file. cut: keep only that many bytes of the container (then a trailer
    that holds when fix, else the trailer's place is simply cut as well)."""
    offset = len(stub)
    blocks = bytearray()
    positions = []
    for s in sections:
        positions.append(offset + HEADER_SIZE + len(blocks))
        blocks += s.block
    table = offset + HEADER_SIZE + len(blocks)
    header = (bytes([len(sections) if count is None else count]) +
              struct.pack("<I", (table if table_position is None else table_position) & 0xFFFFFFFF) +
              field(title, 60, title_length) + bytes(colors))
    records = b"".join(
        record(title=s.title, symbols=s.symbols,
               position=positions[i] if s.position is None else s.position,
               size=len(s.block) if s.size is None else s.size, **s.fields)
        for i, s in enumerate(sections))
    container = header + bytes(blocks) + records + (b"\0" if filler else b"")
    if cut is not None:
        container = container[:cut]
    if fix:
        return with_trailer(bytes(stub) + container)
    return bytes(stub) + container


def numbered(count, text=b"Line %d of the hostile test"):
    return [text % i for i in range(1, count + 1)]


def cases(stub):
    """(name, expect, detail, file bytes) for every case."""
    out = []

    def add(name, expect, detail, data):
        out.append((name, expect, detail, data))

    lines30 = numbered(30)
    sym30, block30 = encode(lines30)
    size = len(stub)

    # --- One section.
    add("one-plain", "text", r"Top= 1/30 ", one_section(stub, block30, sym30))
    add("one-record-nonsense", "text", r"Top= 1/30 ",
        one_section(stub, block30, sym30, position=0xFFFFFFFF, size=0xFFFF, printing=2))
    add("one-empty-block", "text", r"Top= 1/0 ", one_section(stub, b"", sym30))
    # 552 lines of 60 escaped characters fill 99912 nibbles; padding makes 50000 bytes exactly.
    wide = [bytes([0x80 + i % 100]) * 60 for i in range(552)]
    sym_wide, block_wide = encode(wide)
    add("one-block-50000", "text", r"Top= 1/552 ",
        one_section(stub, padded(block_wide, 50000, sym_wide), sym_wide))
    add("one-block-50001", "refused", "201|larger than 50000",
        one_section(stub, padded(block_wide, 50001, sym_wide), sym_wide))
    # The block size taken from the file's size would be 100 in its low 16 bits.
    add("one-block-65636", "refused", "201|larger than 50000",
        one_section(stub, padded(block30, 65636, sym30), sym30))
    sym790, block790 = encode(numbered(790))
    add("one-lines-790", "text", r"Top= 1/790 ", one_section(stub, block790, sym790))
    sym791, block791 = encode(numbered(791))
    add("one-lines-791", "text", r"Top= 1/790 ", one_section(stub, block791, sym791))
    long_lines = [b"L" * 300, b"M" * 81, b"after the long lines"]
    sym_long, block_long = encode(long_lines)
    add("one-long-lines", "text", r"^L{80}$", one_section(stub, block_long, sym_long))
    # Bytes that a terminal would take as commands: each must show as its glyph.
    hostile = [
        b"T1 \x1b]2;HACKED\x07 end",         # set the window title
        b"T2 \x1b[2J\x1b[H end",             # clear the screen, cursor home
        b"T3 \x1b[?1049l\x1b[?25l end",      # leave the alternate screen, hide the cursor
        b"T4 \x1bc end",                     # reset the terminal
        b"T5 \x9b31m\x9d0;x\x9c end",        # the 8-bit forms of CSI, OSC and ST
        b"T6 \r\n\x08\x7f\x00\x0e\x0f end",  # line controls, delete, NUL, shift out and in
        b"T7 \x1bP+q544e\x1b\\ end",         # a terminfo query
    ]
    sym_h, block_h = encode(hostile)
    add("one-control-text", "text", r"^T1 ←\]2;HACKED• end",
        one_section(stub, block_h, sym_h, text=(255, 255), status=(16, 200)))
    add("one-count-0", "refused", "201|no sections",
        with_trailer(bytes(stub) + b"\0" + record() + block30))

    # Truncations of a one-section file, each with a trailer that holds.
    body = bytes(stub) + b"\1" + record(symbols=sym30) + block30
    add("one-cut-at-count", "refused", "20[01]|",  # the trailer's first byte is read as the count
        with_trailer(bytes(stub)))
    add("one-cut-in-record", "refused", "200|cut short", with_trailer(body[:size + 1 + 30]))
    # One byte short of the smallest file: the record's last byte is the trailer's first.
    add("one-cut-after-record", "refused", "201|cut short",
        with_trailer(body[:size + RECORD_SIZE]))
    add("one-cut-in-block", "text", r"Top= 1/1[0-9] ",
        with_trailer(body[:size + 68 + len(block30) // 2]))
    # The same cut without a new trailer: the self-check finds it.
    add("one-cut-plain", "warning", "", bytes(body[:size + 68 + len(block30) // 2]) + b"\0\0\0\0")
    damaged = bytearray(one_section(stub, block30, sym30))
    damaged[size + 100] ^= 0x55
    add("one-checksum-wrong", "warning", "", bytes(damaged))

    # --- Several sections.
    three = [Section(b"First section", numbered(30)), Section(b"Second section", numbered(40)),
             Section(b"Third section", numbered(50))]
    add("multi-plain", "menu", r"Second section", multi_section(stub, three))
    add("multi-250", "menu", r"Section 1 ",
        multi_section(stub, [Section(b"Section %d" % i, [b"Text of section %d" % i])
                             for i in range(1, 251)]))
    sections251 = [Section(b"Section %d" % i, [b"x"]) for i in range(1, 252)]
    add("multi-251", "refused", "201|more than 250",
        multi_section(stub, sections251[:250], count=251) + b"")
    add("multi-count-255", "refused", "201|more than 250", multi_section(stub, three, count=255))
    total = len(multi_section(stub, three))
    add("multi-table-past-end", "refused", "201|section table",
        multi_section(stub, three, table_position=total + 10))
    add("multi-table-ffffffff", "refused", "201|section table",
        multi_section(stub, three, table_position=0xFFFFFFFF))
    # The table's end, position + 3 x 67, passes 2^32.
    add("multi-table-wraps", "refused", "201|section table",
        multi_section(stub, three, table_position=0xFFFFFF80))
    add("multi-table-in-header", "refused", "201|larger than 50000",
        multi_section(stub, three, table_position=size, title=b"\xff" * 60))
    add("multi-blocksize-50001", "refused", "201|larger than 50000",
        multi_section(stub, [three[0], Section(b"Too big", numbered(3), size=50001), three[2]]))
    add("multi-blocksize-65535", "refused", "201|larger than 50000",
        multi_section(stub, [three[0], Section(b"Too big", numbered(3), size=65535), three[2]]))
    add("multi-block-past-end", "empty", r"Top= 1/0 ",
        multi_section(stub, [Section(b"Beyond the end", numbered(3), position=0xFFFFFF00),
                             three[1]]))
    add("multi-block-0", "empty", r"Top= 1/0 ",
        multi_section(stub, [Section(b"Empty", b"", size=0), three[1]]))
    # A block that runs past the end of the file: what is there is shown.
    add("multi-block-runs-over", "empty", r"Top= 1/[0-9]+ ",
        multi_section(stub, [Section(b"Runs over", numbered(20), size=50000), three[1]]))
    add("multi-fields-out-of-range", "menu", r"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
        multi_section(stub, [Section(b"X" * 40, numbered(5), title_length=255, printing=200,
                                     text=(255, 255), status=(99, 16)),
                             Section(b"Y" * 40, numbered(5), title_length=41, text=(16, 0))],
                      title=b"T" * 60, title_length=255, colors=(255, 255, 255, 255, 0)))
    add("multi-control-titles", "menu", r"S1 ←\]2;HACKED•",
        multi_section(stub, [Section(b"S1 \x1b]2;HACKED\x07", numbered(5)),
                             Section(b"S2 \x1b[2J\x1b[?1049l\x9b", numbered(5)),
                             Section(b"S3 \r\n\x00\x08\x7f", numbered(5))],
                      title=b"\x1b]0;HACKED\x07\x1b[31m\x1bc title"))

    # Truncations of a multi-section file, each with a trailer that holds.
    container = len(multi_section(stub, three, filler=False)) - 4 - size
    add("multi-cut-in-header", "refused", "200|cut short", multi_section(stub, three, cut=30))
    add("multi-cut-in-blocks", "refused", "201|section table",
        multi_section(stub, three, cut=HEADER_SIZE + 100))
    add("multi-cut-in-table", "refused", "201|section table",
        multi_section(stub, three, cut=container - 40))
    add("multi-cut-at-filler", "menu", r"Third section",
        multi_section(stub, three, filler=False))
    add("multi-cut-plain", "warning", "", multi_section(stub, three, cut=container - 40, fix=False)
        + b"\0\0\0\0")
    return out


def seeds(corpus):
    """Small inputs for the fuzz targets: documents without a stub (DocumentOffset 0)."""
    def write(target, name, data):
        os.makedirs(os.path.join(corpus, target), exist_ok=True)
        with open(os.path.join(corpus, target, name), "wb") as f:
            f.write(data)

    # A stand-in stub of 520 bytes with the DocumentOffset marker, for the tool's stamp search.
    marker = b"\x89selfdoc-offset\x1a"
    stamped = bytearray(b"\x90" * 520)
    stamped[100:116] = marker
    stamped[116:120] = struct.pack("<I", 520)
    docs = {
        "one": one_section(b"", *reversed(encode(numbered(12)))),
        "one-control": one_section(b"", *reversed(encode([b"\x1b[2J\x1b]0;x\x07", b"\x9b"]))),
        "one-empty": one_section(b"", b"", bytes(15)),
        "multi": multi_section(b"", [Section(b"A", numbered(5)), Section(b"B", numbered(3)),
                                     Section(b"C", [b""] * 4)]),
        "multi-over": multi_section(b"", [Section(b"A", numbered(2), size=50000),
                                          Section(b"B", numbered(2), position=0xFFFFFFF0)]),
        "multi-251": multi_section(b"", [Section(b"S", [b"x"])] * 3, count=251),
        "stamped": one_section(bytes(stamped), *reversed(encode(numbered(3)))),
    }
    for name, data in docs.items():
        write("document_tool_fuzz", name, data)
    # The document target puts a stub of 1024 bytes in front of each input.
    stub = b"\x90" * 1024
    behind_stub = {
        "one": one_section(stub, *reversed(encode(numbered(12)))),
        "one-control": one_section(stub, *reversed(encode([b"\x1b[2J\x1b]0;x\x07", b"\x9b"]))),
        "one-empty": one_section(stub, b"", bytes(15)),
        "multi": multi_section(stub, [Section(b"A", numbered(30)), Section(b"B", numbered(3)),
                                      Section(b"C", [b""] * 4)]),
        "multi-over": multi_section(stub, [Section(b"A", numbered(2), size=50000),
                                           Section(b"B", numbered(2), position=0xFFFFFFF0)]),
        "multi-251": multi_section(stub, [Section(b"S", [b"x"])] * 3, count=251),
    }
    for name, data in behind_stub.items():
        data = data[len(stub):]
        write("document_fuzz", name + "-read", b"\x00" + data)
        # The whole run sequence with each key script.
        for script in range(8):
            write("document_fuzz", "%s-run%d" % (name, script), bytes([1 | script << 1]) + data)
    texts = {
        "plain": b"\x00Hello\nworld\r\nthird line\rfourth\n",
        "tabs": b"\x00a\tb\tc\n\t\tindented\n",
        "wrap": b"\x00" + b"word " * 40 + b"\n" + b"x" * 200 + b"\n",
        "nowrap": b"\x02" + b"y" * 81 + b"\n",
        "utf8": "\x00caf\u00e9 \u2500\u2502 \u03a3 \u00bd\n".encode("utf-8"),
        "bom": b"\x00\xef\xbb\xbfwith a byte-order mark\n",
        "cp437": b"\x01\xb0\xb1\xb2 \x80\x81 \x01\x02\n",
        "bad-utf8": b"\x00\xc3\x28 \xed\xa0\x80\n",
        "omega": "\x00the line end \u03a9\n".encode("utf-8"),
    }
    for name, data in texts.items():
        write("text_input_fuzz", name, data)
    keys = {
        "arrows": b"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1b[1;5A",
        "function": b"\x1bOP\x1b[11~\x1b[24~\x1b[[A\x1b[15;2~",
        "paging": b"\x1b[5~\x1b[6~\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7$",
        "alt": b"\x1bp\x1bd\x1bO\x1b\x1b\x1b",
        "mouse-sgr": b"\x1b[<0;40;12M\x1b[<0;40;12m\x1b[<32;40;8M\x1b[<64;1;1M\x1b[<2;5;5M",
        "mouse-x10": b"\x1b[M @@\x1b[M#@@\x1b[M`@@",
        "mouse-rxvt": b"\x1b[32;10;10M",
        "utf8": "\u00e9\u00fc\u2591\u03b2x".encode("utf-8"),
        "broken": b"\x1b[12345678901234567890;\x1b[<;;M\xc3\x1b[",
    }
    for name, data in keys.items():
        write("input_decoder_fuzz", name, data)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "cases":
        with open(sys.argv[2], "rb") as f:
            stub = f.read()
        os.makedirs(sys.argv[3], exist_ok=True)
        for name, expect, detail, data in cases(stub):
            path = os.path.join(sys.argv[3], name)
            with open(path, "wb") as f:
                f.write(data)
            os.chmod(path, 0o755)
            print("%s\t%s\t%s" % (name, expect, detail))
    elif len(sys.argv) == 3 and sys.argv[1] == "seeds":
        seeds(sys.argv[2])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
