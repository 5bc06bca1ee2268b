#!/usr/bin/env python3
"""Counts the colours of the status widgets in a PPM screenshot and prints them as name=count.

Usage: screen_check.py SHOT.ppm [origin=X,Y] [WIDGET=X,Y,WIDTH,HEIGHT ...] [RRGGBB ...]

origin: where the shot's top left corner lies on the screen, when it holds only part of it.

screen_check.py lowest BAR origin=X,Y status_display=X,Y,WIDTH,HEIGHT SHOT.ppm...: the smallest
count of that bar over a series of shots (a dip too short to be caught between two checks).

Each count is taken inside the screen rectangle of the widget that draws it (status_display: the
bars; status_bar: the sky and the ping; group_display: the theme's frame colour given as RRGGBB),
so text elsewhere on the screen never adds to it, whatever the font. Bars are filled rectangles:
only pixels in horizontal runs of one colour at least MIN_RUN long count, which leaves out the
edges of the bars' own labels that an antialiased font may happen to draw in a bar's colour. The
sky and the ping are recognised by the form of their colours, since their shade changes with the
time and the text's edges. A widget without a rectangle counts 0."""
import sys

MIN_RUN = 4

BARS = {
    'health': (128, 0, 0),
    'mana': (0, 64, 160),
    'movement': (160, 160, 0),
    'enemy': (128, 64, 32),
    'experience': (92, 92, 92),
}


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    assert parts[0] == b'P6', 'not a binary PPM'
    return int(parts[1]), int(parts[2]), parts[4]


class Shot:
    def __init__(self, path, origin=(0, 0)):
        self.width, self.height, self.pixels = read_ppm(path)
        self.ox, self.oy = origin

    def px(self, x, y):
        i = ((y - self.oy) * self.width + (x - self.ox)) * 3
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def clip(self, rect):
        """rect (screen coordinates) clipped to the shot, as x0, y0, x1, y1."""
        x0, y0, w, h = rect
        return (max(self.ox, x0), max(self.oy, y0),
                min(self.ox + self.width, x0 + w), min(self.oy + self.height, y0 + h))

    def rows(self, rect):
        """Each row of rect clipped to the shot, as a list of colours."""
        x0, y0, x1, y1 = self.clip(rect)
        for y in range(y0, y1):
            yield [self.px(x, y) for x in range(x0, x1)]


def run_counts(shot, rect, colours):
    """Pixels of each colour that lie in horizontal runs of at least MIN_RUN."""
    counts = {c: 0 for c in colours}
    if rect is None:
        return counts
    for row in shot.rows(rect):
        x = 0
        while x < len(row):
            end = x
            while end < len(row) and row[end] == row[x]:
                end += 1
            if row[x] in counts and end - x >= MIN_RUN:
                counts[row[x]] += end - x
            x = end
    return counts


def status_bar_frame(shot, rect):
    """The status bar's frame inside its rectangle: a white top and bottom line 21 rows apart and
    between them the frame's inner left column in grey 128. Returns (x, y, right edge) or None."""
    if rect is None:
        return None
    white, grey = (255, 255, 255), (128, 128, 128)
    x0, y0, x1, y1 = shot.clip(rect)
    for y in range(y0, min(y1, shot.oy + shot.height - 20)):
        for x in range(x0, min(x1, shot.ox + shot.width - 1)):
            if shot.px(x, y) == white and all(shot.px(x + 1, y + k) == grey for k in (1, 10, 19)) and \
                    shot.px(x, y + 20) == white and shot.px(x + 1, y + 20) == white:
                right = x
                while right + 1 < shot.ox + shot.width and shot.px(right + 1, y) == white:
                    right += 1
                return x, y, right
    return None


def is_sky(c):
    r, g, b = c
    # Daylight (g/3, 2g/3, g) of a clear or overcast sky, outdoors or in.
    return b > 60 and abs(3 * r - b) <= 3 and abs(3 * g - 2 * b) <= 3


def is_ping_green(c):
    r, g, b = c
    return r == 0 and b == 0 and g > 120


def lowest(bar, origin_arg, rect_arg, paths):
    origin = tuple(int(v) for v in origin_arg.split('=', 1)[1].split(','))
    rect = tuple(int(v) for v in rect_arg.split('=', 1)[1].split(','))
    colour = BARS[bar]
    return min(run_counts(Shot(path, origin), rect, [colour])[colour] for path in paths)


def main():
    if sys.argv[1] == 'lowest':
        print(lowest(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]))
        return
    rects, extras, origin = {}, [], (0, 0)
    for arg in sys.argv[2:]:
        if arg.startswith('origin='):
            origin = tuple(int(v) for v in arg[len('origin='):].split(','))
        elif '=' in arg:
            name, value = arg.split('=', 1)
            rects[name] = tuple(int(v) for v in value.split(','))
        else:
            extras.append(arg)

    shot = Shot(sys.argv[1], origin)
    bars = run_counts(shot, rects.get('status_display'), BARS.values())
    counts = {name: bars[c] for name, c in BARS.items()}

    bar_rect = rects.get('status_bar')
    counts['sky'] = sum(is_sky(c) for row in shot.rows(bar_rect) for c in row) if bar_rect else 0
    frame = status_bar_frame(shot, bar_rect)
    counts['status_bar'] = 1 if frame else 0
    ping = 0
    if frame:
        # The ping is green text in the status bar's right part.
        x0, y0, right = frame
        for y in range(y0 + 1, y0 + 20):
            for x in range(max(x0, right - 200), right):
                ping += is_ping_green(shot.px(x, y))
    counts['ping'] = ping

    group_rect = rects.get('group_display')
    for extra in extras:
        # RRGGBB: the theme's frame colour, counted in the group display's rectangle.
        value = int(extra, 16)
        colour = ((value >> 16) & 255, (value >> 8) & 255, value & 255)
        counts[extra] = sum(c == colour for row in shot.rows(group_rect) for c in row) if group_rect else 0
    print(' '.join(f'{k}={v}' for k, v in counts.items()))


if __name__ == '__main__':
    main()
