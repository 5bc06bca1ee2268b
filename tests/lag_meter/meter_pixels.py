#!/usr/bin/env python3
"""Counts the lag meter's own colours in a PPM shot of its rectangle and prints them as
background=N graph=M: the strip's background (exactly 16,16,24) and the graph's green (any
shade where green clearly leads, so the antialiased edges of the line count as well as the
sample marks).

Usage: meter_pixels.py SHOT.ppm"""
import sys


def main():
    with open(sys.argv[1], 'rb') as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    assert parts[0] == b'P6', 'not a binary PPM'
    width, height, pixels = int(parts[1]), int(parts[2]), parts[4]
    background = graph = 0
    for i in range(0, width * height * 3, 3):
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        if (r, g, b) == (16, 16, 24):
            background += 1
        elif g >= 120 and g >= r + 60 and g >= b + 40:
            graph += 1
    print(f'background={background} graph={graph}')


main()
