#!/usr/bin/env python3
"""Fails when a library includes a header of a library built after it.

The top-level CMakeLists.txt lists the library folders in dependency order
(BRINDLEMARK_LIBRARY_DIRS): a library may include only its own headers and
those of folders listed before it, never tests/, server/ or tools/. A folder's
subfolders belong to it unless they are listed themselves. Usage:

    check_layering.py <source root>

Both include forms count: "core/log.h" and <core/log.h> name the same header.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
FORBIDDEN_ROOTS = ("tests", "server", "tools")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
LIST_RE = re.compile(r"set\(\s*BRINDLEMARK_LIBRARY_DIRS\b(.*?)\)", re.S)


def library_dirs(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    match = LIST_RE.search(text)
    if not match:
        raise SystemExit("CMakeLists.txt: no set(BRINDLEMARK_LIBRARY_DIRS ...) found")
    body = "\n".join(line.split("#", 1)[0] for line in match.group(1).splitlines())
    return body.split()


def owner(path, dirs):
    """Index of the listed folder that owns a root-relative path, the longest match winning."""
    best, best_len = None, -1
    for index, d in enumerate(dirs):
        if (path == d or path.startswith(d + "/")) and len(d) > best_len:
            best, best_len = index, len(d)
    return best


def resolve(root, including_dir, name, quoted):
    """Root-relative path of an include: beside the includer first, as the compiler looks."""
    beside = os.path.normpath(os.path.join(including_dir, name))
    if quoted and os.path.isfile(os.path.join(root, beside)):
        return beside
    # From the source root, or a generated header in the build tree that mirrors it.
    return os.path.normpath(name)


def check(root):
    dirs = library_dirs(root)
    problems = []
    missing = [d for d in dirs if not os.path.isdir(os.path.join(root, d))]
    for d in missing:
        problems.append(f"CMakeLists.txt: BRINDLEMARK_LIBRARY_DIRS lists '{d}', which does not exist")
    for index, d in enumerate(dirs):
        top = os.path.join(root, d)
        for current, subdirs, files in os.walk(top):
            rel_dir = os.path.relpath(current, root)
            # A listed subfolder is checked as its own library.
            subdirs[:] = sorted(s for s in subdirs
                                if owner(os.path.join(rel_dir, s), dirs) == index)
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                rel_file = os.path.join(rel_dir, name)
                with open(os.path.join(root, rel_file), encoding="utf-8", errors="replace") as f:
                    lines = f.readlines()
                for number, line in enumerate(lines, 1):
                    m = INCLUDE_RE.match(line)
                    if not m:
                        continue
                    quoted = m.group(1) is not None
                    name = m.group(1) if quoted else m.group(2)
                    target = resolve(root, rel_dir, name, quoted)
                    first = target.split("/", 1)[0]
                    # <wx/...>, <memory>: not ours. <client/...> is, and counts like "client/...".
                    if not quoted and not os.path.isdir(os.path.join(root, first)):
                        continue
                    shown = f'"{name}"' if quoted else f"<{name}>"
                    where = f"{rel_file}:{number}: #include {shown}"
                    if first in FORBIDDEN_ROOTS:
                        problems.append(f"{where}: library '{d}' includes from {first}/")
                        continue
                    target_owner = owner(target, dirs)
                    if target_owner is not None and target_owner > index:
                        problems.append(f"{where}: library '{d}' includes '{dirs[target_owner]}',"
                                        " which is listed after it")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the library order in BRINDLEMARK_LIBRARY_DIRS")
        return 1
    print("library order holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
