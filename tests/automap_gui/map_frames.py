#!/usr/bin/env python3
"""Looks at screenshots of the map's view (binary PPM files).

  map_frames.py colour FILE RRGGBB...   prints the number of pixels of each terrain colour
  map_frames.py motion FILE...          prints 'distinct=N moved=M settled=0|1': how many different
                                         pictures the burst holds, how many frames changed from
                                         the one before, and whether the last three are equal
  map_frames.py pixel X Y FILE...       prints the colour (RRGGBB) at (X, Y) of each file
"""
import sys


def pixels(path):
    with open(path, 'rb') as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    assert parts[0] == b'P6', 'not a binary PPM'
    return parts[4]


def main():
    if sys.argv[1] == 'colour':
        data = pixels(sys.argv[2])
        triples = list(zip(data[0::3], data[1::3], data[2::3]))
        counts = []
        for hexa in sys.argv[3:]:
            v = int(hexa, 16)
            counts.append(sum(1 for c in triples if c == ((v >> 16) & 255, (v >> 8) & 255, v & 255)))
        print(' '.join(str(n) for n in counts))
    elif sys.argv[1] == 'pixel':
        x, y = int(sys.argv[2]), int(sys.argv[3])
        out = []
        for path in sys.argv[4:]:
            with open(path, 'rb') as f:
                parts = f.read().split(maxsplit=4)
            width = int(parts[1])
            i = (y * width + x) * 3
            out.append('%02x%02x%02x' % tuple(parts[4][i:i + 3]))
        print(' '.join(out))
    elif sys.argv[1] == 'motion':
        frames = [pixels(p) for p in sys.argv[2:]]
        moved = sum(1 for a, b in zip(frames, frames[1:]) if a != b)
        settled = int(len(frames) >= 3 and frames[-1] == frames[-2] == frames[-3])
        print(f'distinct={len(set(frames))} moved={moved} settled={settled}')


if __name__ == '__main__':
    main()
