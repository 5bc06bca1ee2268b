#!/usr/bin/env python3
"""Writes the soundpack's compressed file list for the game web site.

usage: make_soundpack_manifest.py FOLDER [OUTPUT]

Every regular file under FOLDER becomes one line "<sha256 hex> <size> <name>", the name relative
to FOLDER with "/" separators, in name order; the text is gzip-compressed (no timestamp, so the
same folder always gives the same bytes) into OUTPUT, by default
FOLDER/file_manifest_audio.txt.gz. The list itself, hidden files, the updater's own files and
names the client would refuse anyway are left out.
"""
import gzip
import hashlib
import os
import sys

LIST_NAME = "file_manifest_audio.txt.gz"
UPDATER_FILES = {"download.lck", "update_manifest.lst", "update_exclude.lst"}


def acceptable(name):
    if not name or name.startswith("/") or ".." in name or "\\" in name:
        return False
    if any(ord(c) < 32 or ord(c) == 127 for c in name):
        return False
    first = name.split("/")[0]
    return first != "tmp" and name not in UPDATER_FILES and not any(p.startswith(".") for p in name.split("/"))


def main():
    if len(sys.argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    folder = os.path.abspath(sys.argv[1])
    output = os.path.abspath(sys.argv[2]) if len(sys.argv) == 3 else os.path.join(folder, LIST_NAME)
    lines = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for file_name in sorted(files):
            path = os.path.join(root, file_name)
            if os.path.abspath(path) == output or not os.path.isfile(path) or os.path.islink(path):
                continue
            name = os.path.relpath(path, folder).replace(os.sep, "/")
            if not acceptable(name):
                if not name.startswith(".") and name != LIST_NAME:
                    sys.stderr.write("make_soundpack_manifest: leaving out %r\n" % name)
                continue
            digest = hashlib.sha256()
            with open(path, "rb") as f:
                for block in iter(lambda: f.read(65536), b""):
                    digest.update(block)
            lines.append("%s %d %s\n" % (digest.hexdigest(), os.path.getsize(path), name))
    lines.sort(key=lambda line: line.split(" ", 2)[2])
    text = "# Brindlemark soundpack: sha256, size, name\n" + "".join(lines)
    temp = output + ".tmp"
    with open(temp, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0) as out:
            out.write(text.encode("utf-8", "surrogateescape"))
    os.replace(temp, output)
    print("make_soundpack_manifest: %d files listed in %s" % (len(lines), output))
    return 0


if __name__ == "__main__":
    sys.exit(main())
