#!/usr/bin/env python3
"""Checks the compiler cannot make: the portable core stays freestanding, the layers include only
downwards, and no text of the tree names a file that is gone.

The core (the folders cmake/core.cmake lists, and the seam's header platform/platform.hpp, not
its backends) must build where there is no C++ library beyond the freestanding headers: no
strings, containers, streams, smart pointers, exceptions, RTTI or heap. A file includes only the
headers of its own layer and of the layers below it (LAYERS, docs/architecture.md), but for the
few EXCEPTIONS named below. An end-to-end script that skips must exit 77, not 0. Any other file
may name a path of the tree (`viewer/find.cpp`, `scripts/fuzz.sh`, `format/cp437` for a module);
that path must exist, so that a rename or a removal cannot leave comments and documents pointing
at nothing.

Prints one line per finding as FILE:LINE: message and exits 1 when there is any.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
PRUNED = {".git", "build"}


def core_folders():
    """The core's folders as cmake/core.cmake lists them: one list for every build and this check."""
    with open(os.path.join(ROOT, "cmake", "core.cmake"), encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"^set\(SELFDOC_CORE_FOLDERS\s+([^)]*)\)", text, re.M)
    if not match:
        sys.exit("lint: cmake/core.cmake sets no SELFDOC_CORE_FOLDERS")
    return tuple(match.group(1).split())


CORE_FOLDERS = core_folders()

# The layers and what each may include besides itself. The core's come from cmake/core.cmake,
# lowest first, each on top of those before it; the seam (platform/platform.hpp) stands on the
# ground floor, format/, and under the rest of the core, which calls it. The backends stand
# beside the core, not on it: each sees the seam and format/ (the code page 437 table), and the
# POSIX files (platform/posix/) are shared by the Linux and headless backends. The headless
# backend is also the tests' double of a whole machine: it sets the kit up as the start-up does
# and reads its cells for the tests' assertions, so it may see the kit. The authoring tool sees
# the core and the headless backend it previews documents on. Tests, fuzz targets and benchmarks
# sit on top and may include anything; so do the files of no layer (scripts, the include shim).
SEAM = "platform/platform.hpp"
if CORE_FOLDERS[0] != "format":
    sys.exit("lint: cmake/core.cmake must list format, the ground floor, first")
CORE_LAYERS = ("format", "seam") + CORE_FOLDERS[1:]
LAYERS = {name: set(CORE_LAYERS[:i]) for i, name in enumerate(CORE_LAYERS)}
# What a backend sees, a new one too: it needs no entry here.
BACKEND = {"format", "seam"}
LAYERS.update({
    "platform/linux": BACKEND | {"platform/posix"},
    "platform/headless": BACKEND | {"kit", "platform/posix"},
    "authoring": set(CORE_LAYERS) | {"platform/headless"},
})

# Includes that run against the layers, each with the reason it has to; a listed include that is
# gone is a finding too, so that the list stays as short as the code allows.
EXCEPTIONS = {
    # A backend shows the video memory, and fills it when it takes the screen over; the cells
    # are written by portable code, so they are declared with it rather than in the seam.
    ("platform/linux/terminal.cpp", "kit/screen.hpp"),
    ("platform/dos/video.cpp", "kit/screen.hpp"),
    ("platform/windows/console.cpp", "kit/screen.hpp"),
    # The DOS screen starts with the cursor where the BIOS had it, placed on the screen as the
    # kit places every cursor (PlaceCursor).
    ("platform/dos/video.cpp", "kit/kit.hpp"),
    # FailProgram's line on standard error names the program as the reader called it, a name
    # portable code keeps for every backend; the terminal's also escapes what it writes there.
    ("platform/linux/system.cpp", "kit/program_name.hpp"),
    ("platform/linux/system.cpp", "kit/escape.hpp"),
    ("platform/dos/system.cpp", "kit/program_name.hpp"),
    ("platform/windows/system.cpp", "kit/program_name.hpp"),
    # The headless backend's faults on demand are hooks in the POSIX reads and writes; they are
    # declared beside their only user, platform/headless/.
    ("platform/posix/files.cpp", "platform/headless/faults.hpp"),
}
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CPP_SUFFIXES = (".cpp", ".hpp", ".h", ".cc")

# Headers a freestanding build has (plus <cerrno>, whose codes the core passes to the platform).
CORE_HEADERS = {
    "cstdint", "cstddef", "climits", "cfloat", "cstdarg", "cerrno", "limits", "type_traits",
    "initializer_list", "new", "utility", "bit", "concepts",
}
CORE_FORBIDDEN = [
    (re.compile(r"\bstd::(basic_)?(string|wstring|string_view|vector|deque|list|forward_list|map|"
                r"multimap|set|multiset|unordered_\w+|queue|priority_queue|stack|function|"
                r"unique_ptr|shared_ptr|weak_ptr|make_unique|make_shared|\w*stream\w*|cout|cerr|"
                r"clog|cin|exception|runtime_error|any|optional|variant)\b"),
     "uses a standard library type the freestanding core cannot have"),
    (re.compile(r"\b(throw|try|catch)\b"), "uses exceptions"),
    (re.compile(r"\b(dynamic_cast|typeid)\b"), "uses RTTI"),
    (re.compile(r"\b(malloc|calloc|realloc|free|operator\s+new)\s*\("), "uses the heap"),
    (re.compile(r"(?<![\w.>])new\s+[A-Za-z_][\w:]*\s*(\[|\(|\{|;)"), "uses the heap"),
    (re.compile(r"\bdelete\s*(\[\s*\])?\s*[A-Za-z_(]"), "uses the heap"),
]
INCLUDE = re.compile(r"^\s*#\s*include\s*<([^>]+)>")

# Names retired by a rename; the path check below cannot see them, as they are not paths.
RETIRED = [
    (re.compile(r"\binspect_fuzz\b"), "inspect_fuzz is now document_tool_fuzz"),
]

# A path of the tree as text names it: a top-level folder, then at least one more part.
TOP_FOLDERS = sorted(
    (d for d in os.listdir(ROOT)
     if os.path.isdir(os.path.join(ROOT, d)) and not d.startswith(".") and d not in PRUNED
     and not d.startswith("build-")),
    key=len, reverse=True)
PATH = re.compile(r"(?<![\w$/.~@:-])(?:" + "|".join(map(re.escape, TOP_FOLDERS)) +
                  r")/[\w./-]*\w")
MODULE_SUFFIXES = ("", ".hpp", ".cpp", ".sh", ".py", ".cmake", ".md", ".txt")


def tree_files():
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(d for d in dirs
                         if d not in PRUNED and not d.startswith("build-")
                         and os.path.relpath(os.path.join(folder, d), ROOT) != "fuzz/corpus")
        for name in sorted(files):
            path = os.path.join(folder, name)
            yield os.path.relpath(path, ROOT), path


def read_text(path):
    with open(path, "rb") as f:
        data = f.read()
    if b"\0" in data:
        return None
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return None


def strip_comments_and_strings(source):
    """Blanks out comments and literals, keeping the line breaks so that line numbers hold."""
    token = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return token.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), source)


def is_core(relative):
    parts = relative.split(os.sep)
    if not relative.endswith(CPP_SUFFIXES):
        return False
    if parts[0] in CORE_FOLDERS:
        return True
    return parts[0] == "platform" and len(parts) == 2 and relative.endswith(".hpp")


def check_core(relative, text, findings):
    for number, line in enumerate(text.split("\n"), 1):
        include = INCLUDE.match(line)
        if include and include.group(1) not in CORE_HEADERS:
            findings.append(f"{relative}:{number}: the core includes <{include.group(1)}>, "
                            "which a freestanding build does not have")
    for number, line in enumerate(strip_comments_and_strings(text).split("\n"), 1):
        if INCLUDE.match(line):
            continue
        for pattern, message in CORE_FORBIDDEN:
            if pattern.search(line):
                findings.append(f"{relative}:{number}: the core {message}: {line.strip()}")


def layer_of(relative):
    """The layer a file of the tree belongs to, or None for one of no layer (tests, scripts)."""
    parts = relative.replace(os.sep, "/").split("/")
    if parts[0] in CORE_FOLDERS or parts[0] == "authoring":
        return parts[0]
    if parts[0] != "platform" or not relative.endswith(CPP_SUFFIXES):
        return None
    if len(parts) == 2:
        return "seam" if "/".join(parts) == SEAM else None
    if parts[1] == "dos" and parts[2] == "include":
        return None  # the freestanding C headers the DOS build compiles against
    return "platform/" + parts[1]


def check_layers(relative, text, used, findings):
    layer = layer_of(relative)
    if layer is None or not relative.endswith(CPP_SUFFIXES):
        return
    name = relative.replace(os.sep, "/")
    for number, line in enumerate(text.split("\n"), 1):
        include = PROJECT_INCLUDE.match(line)
        if not include or not os.path.exists(os.path.join(ROOT, include.group(1))):
            continue
        target = layer_of(include.group(1))
        if target is None or target == layer or target in LAYERS.get(layer, BACKEND):
            continue
        if (name, include.group(1)) in EXCEPTIONS:
            used.add((name, include.group(1)))
            continue
        findings.append(f"{relative}:{number}: {layer} includes {include.group(1)} of {target}, "
                        "a layer it does not stand on (scripts/lint.py LAYERS)")


def path_exists(named):
    if re.search(r"[A-Z]{3,}", named.split("/", 1)[1]):
        return True  # a placeholder such as tests/e2e/NAME_e2e.sh or fuzz/corpus/TARGET
    named = named.rstrip(".")
    full = os.path.join(ROOT, named)
    return any(os.path.exists(full + suffix) for suffix in MODULE_SUFFIXES)


def check_names(relative, text, findings):
    for number, line in enumerate(text.split("\n"), 1):
        for named in PATH.findall(line):
            if not path_exists(named):
                findings.append(f"{relative}:{number}: names {named}, which is not in the tree")
        if relative == os.path.join("scripts", "lint.py"):
            continue
        for pattern, message in RETIRED:
            if pattern.search(line):
                findings.append(f"{relative}:{number}: a retired name: {message}")


# An end-to-end script that cannot run says so with exit status 77, which CTest reports as
# skipped; a skip that exits 0 would pass having run nothing.
SKIP_EXIT_0 = re.compile(r"skip[^\n]*\n?[^\n]*\bexit 0\b", re.I)


def check_e2e(relative, text, findings):
    for match in SKIP_EXIT_0.finditer(text):
        number = text.count("\n", 0, match.end()) + 1
        findings.append(f"{relative}:{number}: a skip exits 0; exit 77 so that it shows as skipped")


def main():
    findings = []
    used_exceptions = set()
    count = 0
    for relative, path in tree_files():
        text = read_text(path)
        if text is None:
            continue
        count += 1
        if is_core(relative):
            check_core(relative, text, findings)
        check_layers(relative, text, used_exceptions, findings)
        if relative.startswith(os.path.join("tests", "e2e")) and relative.endswith(".sh"):
            check_e2e(relative, text, findings)
        check_names(relative, text, findings)
    for name, header in sorted(EXCEPTIONS - used_exceptions):
        findings.append(f"scripts/lint.py: the layer exception {name} -> {header} is no longer "
                        "needed: take it off the list")
    for finding in findings:
        print(finding, file=sys.stderr)
    if findings:
        print(f"lint: {len(findings)} finding(s)", file=sys.stderr)
        return 1
    print(f"lint: {count} files checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
