#!/usr/bin/env python3
"""platform/browser/make_page.py - the web stub: the page, its script and the wasm module.

Writes the page (page.html with backend.js inside) followed by the module as base64. The
module is first padded to a multiple of 3 bytes with a custom section, so that its base64 ends
on a whole group and a document's image can follow it in the same base64 text. The script's
comment lines and indentation are left out: the stub must stay small. The result is then
stamped by the tool, which writes the module's size into it.

Usage: make_page.py PAGE_TEMPLATE BACKEND_JS SELF MODULE_WASM OUTPUT_HTML (SELF: this script,
named by the build among its inputs)
"""
import base64
import sys


def padded(module):
    # A custom section: id 0, its size, the name "pad" and filler bytes.
    filler = (-(len(module) + 6)) % 3
    return module + bytes([0, 4 + filler, 3]) + b"pad" + bytes(filler)


def compact(script):
    lines = (line.strip() for line in script.splitlines())
    return "\n".join(line for line in lines if line and not line.startswith("//")) + "\n"


def main():
    template, backend, _, module_path, output = sys.argv[1:6]
    with open(module_path, "rb") as f:
        module = padded(f.read())
    with open(backend, encoding="utf-8") as f:
        script = compact(f.read()).replace("@PROGRAM_SIZE@", str(len(module)))
    with open(template, encoding="utf-8") as f:
        page = f.read().replace("@BACKEND@", script)
    with open(output, "wb") as f:
        f.write(page.encode("utf-8") + base64.b64encode(module))


if __name__ == "__main__":
    main()
