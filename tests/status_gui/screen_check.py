#!/usr/bin/env python3
"""Counts the colours of the status widgets in a PPM screenshot and prints them as name=count.

Exact colours are the ones the widgets draw their bars in; the sky and the ping are recognised by
the form of their colours, since their shade changes with the time and the text's edges."""
import collections
import sys


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    assert parts[0] == b'P6', 'not a binary PPM'
    return int(parts[1]), int(parts[2]), parts[4]


def status_bar_box(width, height, pixels):
    """The status bar: a white top and bottom line 21 rows apart, and between them the frame's
    inner left column in grey 128. Returns (x, y, right edge) or None."""
    def px(x, y):
        i = (y * width + x) * 3
        return pixels[i], pixels[i + 1], pixels[i + 2]
    white, grey = (255, 255, 255), (128, 128, 128)
    for y in range(height - 21):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        start = row.find(b'\xff\xff\xff\xff\xff\xff')
        while start >= 0:
            if start % 3 == 0:
                x = start // 3
                if x + 1 < width and all(px(x + 1, y + k) == grey for k in (1, 10, 19)) and \
                        px(x, y + 20) == white and px(x + 1, y + 20) == white:
                    right = x
                    while right + 1 < width and px(right + 1, y) == white:
                        right += 1
                    return x, y, right
            start = row.find(b'\xff\xff\xff\xff\xff\xff', start + 1)
    return None


EXACT = {
    'health': (128, 0, 0),
    'mana': (0, 64, 160),
    'movement': (160, 160, 0),
    'enemy': (128, 64, 32),
    'experience': (92, 92, 92),
    'frame_grey': (128, 128, 128),
    'group_health': (160, 0, 0),
}


def is_sky(c):
    r, g, b = c
    # Daylight (g/3, 2g/3, g) of a clear or overcast sky, outdoors or in.
    return b > 60 and abs(3 * r - b) <= 3 and abs(3 * g - 2 * b) <= 3


def is_ping_green(c):
    r, g, b = c
    return r == 0 and b == 0 and g > 120


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    colours = collections.Counter(zip(pixels[0::3], pixels[1::3], pixels[2::3]))
    counts = {name: colours.get(c, 0) for name, c in EXACT.items()}
    counts['sky'] = sum(n for c, n in colours.items() if is_sky(c))
    # The ping is green text in the status bar's right part; elsewhere green is game text.
    box = status_bar_box(width, height, pixels)
    counts['status_bar'] = 1 if box else 0
    ping = 0
    if box:
        x0, y0, right = box
        for y in range(y0 + 1, y0 + 20):
            for x in range(max(x0, right - 200), right):
                i = (y * width + x) * 3
                ping += is_ping_green((pixels[i], pixels[i + 1], pixels[i + 2]))
    counts['ping'] = ping
    for extra in sys.argv[2:]:
        # RRGGBB: a colour of the caller's choosing (the theme's frame colour).
        value = int(extra, 16)
        counts[extra] = colours.get(((value >> 16) & 255, (value >> 8) & 255, value & 255), 0)
    print(' '.join(f'{k}={v}' for k, v in counts.items()))


if __name__ == '__main__':
    main()
