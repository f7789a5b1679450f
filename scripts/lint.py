#!/usr/bin/env python3
"""Checks the compiler cannot make: the portable core stays freestanding, and no text of the tree
names a file that is gone.

The core (the folders cmake/core.cmake lists, and the seam's headers platform/*.hpp, not its
backends) must build where there is no C++ library beyond the freestanding headers: no strings,
containers, streams, smart pointers, exceptions, RTTI or heap. An end-to-end script that skips
must exit 77, not 0. Any other file may name a path of
the tree (`viewer/find.cpp`, `scripts/fuzz.sh`, `format/cp437` for a module); that path must
exist, so that a rename or a removal cannot leave comments and documents pointing at nothing.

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
    count = 0
    for relative, path in tree_files():
        text = read_text(path)
        if text is None:
            continue
        count += 1
        if is_core(relative):
            check_core(relative, text, findings)
        if relative.startswith(os.path.join("tests", "e2e")) and relative.endswith(".sh"):
            check_e2e(relative, text, findings)
        check_names(relative, text, findings)
    for finding in findings:
        print(finding, file=sys.stderr)
    if findings:
        print(f"lint: {len(findings)} finding(s)", file=sys.stderr)
        return 1
    print(f"lint: {count} files checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
