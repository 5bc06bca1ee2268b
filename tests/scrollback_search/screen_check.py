#!/usr/bin/env python3
"""Reads PPM screenshots of the client for the scrollback GUI test.

count SHOT RRGGBB [X Y WIDTH HEIGHT]: how many pixels have exactly that colour, inside the
rectangle when one is given (the scrollback's, so nothing else on the screen counts).
split SHOT_A SHOT_B RRGGBB: finds the divider (the rows with most pixels of the colour) in A and
prints "divider=Y left=X0 right=X1 above=N below=M": how many pixels of the scrollback changed
from A to B in the rows above the divider and in the rows below it."""
import sys


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    assert parts[0] == b'P6', 'not a binary PPM'
    return int(parts[1]), int(parts[2]), parts[4]


def colour_bytes(hex_colour):
    return bytes.fromhex(hex_colour)


def count(path, hex_colour, rect=None):
    width, height, pixels = read_ppm(path)
    target = colour_bytes(hex_colour)
    x0, y0, w, h = rect if rect else (0, 0, width, height)
    x1, y1, x0, y0 = min(width, x0 + w), min(height, y0 + h), max(0, x0), max(0, y0)
    n = 0
    for y in range(y0, y1):
        row = pixels[(y * width + x0) * 3:(y * width + x1) * 3]
        n += sum(1 for i in range(0, len(row), 3) if row[i:i + 3] == target)
    return n


def divider(width, height, pixels, target):
    best, best_y, span = 0, -1, (0, 0)
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        xs = [x for x in range(width) if row[x * 3:x * 3 + 3] == target]
        if len(xs) > best:
            best, best_y, span = len(xs), y, (xs[0], xs[-1])
    return best, best_y, span


def split(path_a, path_b, hex_colour):
    width, height, a = read_ppm(path_a)
    _, _, b = read_ppm(path_b)
    target = colour_bytes(hex_colour)
    found, y, (left, right) = divider(width, height, a, target)
    if found < 100:
        return 'divider=none'
    def changed(y0, y1):
        n = 0
        for yy in range(max(y0, 0), min(y1, height)):
            s, e = (yy * width + left) * 3, (yy * width + right + 1) * 3
            ra, rb = a[s:e], b[s:e]
            if ra != rb:
                n += sum(1 for i in range(0, len(ra), 3) if ra[i:i + 3] != rb[i:i + 3])
        return n
    # A band of rows above the divider (held text) and the live pane below it.
    return 'divider=%d left=%d right=%d above=%d below=%d' % (
        y, left, right, changed(y - 160, y - 12), changed(y + 12, y + 100))


if __name__ == '__main__':
    if sys.argv[1] == 'count':
        print(count(sys.argv[2], sys.argv[3], tuple(int(v) for v in sys.argv[4:8]) if len(sys.argv) >= 8 else None))
    elif sys.argv[1] == 'split':
        print(split(sys.argv[2], sys.argv[3], sys.argv[4]))
