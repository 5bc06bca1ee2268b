/*
 * Looks up background colour themes by their index field and paints a bitmap with one of several
 * patterns built from a theme's three colours. Each pattern that scatters shapes draws them on a
 * grid and takes its choices from a small xorshift generator. That generator is reseeded at each
 * row or pass, so the same bitmap size always gives the same picture. background_theme must be
 * called first to get the theme that draw_background_pattern reads.
 */
#include <cstdint>

#include "client/drawing/krel_bitmap.h"
#include "core/log.h"

namespace {

// Rows are found by their index field, not by their position here. In every row the colours a, b
// and c go from brightest to darkest.
const krel_background_theme themes[] = {
    {"yellow", 0, {80, 80, 0}, {56, 56, 0}, {32, 32, 0}},
    {"blue", 1, {0, 0, 96}, {0, 0, 64}, {0, 0, 32}},
    {"red", 2, {80, 0, 0}, {56, 0, 0}, {32, 0, 0}},
    {"brown", 40, {80, 32, 16}, {56, 24, 16}, {32, 16, 8}},
    {"ygreen", 50, {48, 80, 0}, {32, 56, 0}, {16, 32, 0}},
    {"green", 60, {0, 80, 0}, {0, 48, 0}, {0, 32, 0}},
    {"cyan", 70, {0, 56, 80}, {0, 40, 64}, {0, 24, 48}},
    {"purple", 80, {80, 0, 80}, {56, 0, 56}, {32, 0, 32}},
    {"grey", 90, {64, 64, 64}, {32, 32, 32}, {16, 16, 16}},
};

// The pattern's own generator: reset to one saved state and mixed with the row or pass number, so
// a given size always draws the same picture.
struct pattern_random {
  uint32_t state;
  // The mix value is folded into a fixed starting state, so each row or pass number gets its own
  // sequence.
  explicit pattern_random(uint32_t mix) : state(0x2545F491u ^ (mix * 0x9E3779B9u)) {}
  // Three xorshift steps. A nonzero state never becomes zero, so the sequence keeps going.
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

// Draws a five-pixel line from (x, y) in one of four directions: 0 right, 1 down, 2 left, 3 up.
// For example, direction 2 from (10, 0) ends at (6, 0).
void stroke(krel_bitmap& b, int x, int y, int direction, krel_rgb colour) {
  static const int dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
  b.DrawLine(x, y, x + dx[direction] * 4, y + dy[direction] * 4, colour);
}

}  // namespace

// Linear search over the table, comparing each row's index field.
const krel_background_theme& background_theme(int index) {
  for (const auto& t : themes) {
    if (t.index == index) return t;
  }
  if (debug_level > 1) log_printf("Error in background_theme() - null theme for index %d.\n", index);
  // Position 1 of the table is the "blue" row, so an unknown index still gets a usable theme.
  return themes[1];
}

// Style 1 is a flat fill in c. Styles 2 and 3 draw short strokes on a 5-pixel grid. Style 5 draws
// diagonals. Style 4 draws rings. Any other style leaves the bitmap black.
void draw_background_pattern(krel_bitmap& b, const krel_background_theme& t, int pattern_style) {
  krel_rgb black(0, 0, 0);
  switch (pattern_style) {
    case 1:
      b.Clear(t.c);
      return;
    case 2:
    case 3:
    case 5:
      b.Clear(black);
      for (int y = 0; y < b.height(); y += 5) {
        // Each row is reseeded from its own y, so a row's first cells look the same whatever the
        // bitmap's width.
        pattern_random r(uint32_t(y) + 1);
        for (int x = 0; x < b.width(); x += 5) {
          uint32_t draw = r.next();
          if (pattern_style == 5) {
            krel_rgb colour = (draw & 4) ? t.a : t.b;
            if (draw & 1) b.DrawLine(x, y, x + 4, y + 4, colour);
            else b.DrawLine(x + 4, y, x, y + 4, colour);
          } else {
            // In style 3 a cell uses colour a when bits 2 to 4 of the draw are all zero, which is
            // about one cell in eight. Every other cell uses b.
            krel_rgb colour = (pattern_style == 3 && ((draw >> 2) & 7) == 0) ? t.a : t.b;
            stroke(b, x, y, int(draw & 3), colour);
          }
        }
      }
      return;
    case 4: {
      b.Clear(black);
      const krel_rgb pass_colour[] = {t.c, t.c, t.b, t.a};
      for (int pass = 0; pass < 4; ++pass) {
        // Pass seeds start at 1000, so they never match the row seeds used by the stroke styles.
        pattern_random r(uint32_t(pass) + 1000);
        // The grid starts at -16 so that circles centred just above or to the left of the bitmap
        // still show their edges inside it.
        for (int y = -16; y < b.height(); y += 16) {
          for (int x = -16; x < b.width(); x += 16) {
            uint32_t draw = r.next();
            // The radius is 2 to 5 and the centre lies 0 to 15 pixels inside the cell. The black
            // disc one pixel smaller leaves a thin ring, and later passes draw over earlier ones
            // in the order c, c, b, a.
            int radius = 2 + int(draw % 4);
            int cx = x + int((draw >> 4) % 16), cy = y + int((draw >> 8) % 16);
            b.DrawFilledCircle(cx, cy, radius, pass_colour[pass]);
            b.DrawFilledCircle(cx, cy, radius - 1, black);
          }
        }
      }
      return;
    }
    default:
      b.Clear(black);
  }
}
