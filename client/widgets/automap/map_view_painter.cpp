// The renderer's view (map bitmap at its offsets, flash squares, player marker, compass) and the
// display's header line and border.
#include <cmath>
#include <cstring>

#include "client/widgets/automap/automap_state.h"
#include "client/widgets/automap/map_painter.h"
#include "client/widgets/automap/terrain_table.h"

namespace {

const krel_rgb black(0, 0, 0);
const krel_rgb white(255, 255, 255);

// The four sides join the corners in turn, so (x1, y1) and (x2, y2) are opposite corners of the
// outline.
void square_outline(krel_bitmap& b, int x1, int y1, int x2, int y2, krel_rgb colour) {
  b.DrawLine(x1, y1, x2, y1, colour);
  b.DrawLine(x2, y1, x2, y2, colour);
  b.DrawLine(x2, y2, x1, y2, colour);
  b.DrawLine(x1, y2, x1, y1, colour);
}

// Both coordinates of the centre are c, so the diamond always sits on the main diagonal of the
// view; r is the distance from the centre to each tip.
void diamond(krel_bitmap& b, int c, int r, krel_rgb colour) {
  b.DrawLine(c, c - r, c + r, c, colour);
  b.DrawLine(c + r, c, c, c + r, colour);
  b.DrawLine(c, c + r, c - r, c, colour);
  b.DrawLine(c - r, c, c, c - r, colour);
}

// Subtracting half the text extent centres the text on (x, y).
void label(krel_bitmap& b, const krel_glyph_font& font, const char* text, int x, int y, krel_rgb colour) {
  krel_text_extent e = krel_bitmap::TextExtent(font, text);
  b.DrawTextTransparent(font, text, x - e.width / 2, y - e.height / 2, colour);
}

}  // namespace

void draw_compass_arrow(krel_bitmap& bitmap, int x, int y, int size, int angle, bool exit, bool hovered,
                        const char* text, const krel_glyph_font& font) {
  // The arrow points up with its tip at -4h, its head spanning ±4h and its shaft ±2h down to 3h.
  // Each point is rotated by the angle, and with y growing downward a positive angle turns
  // clockwise. For angle 90 the tip (0, -4h) maps to (4h, 0), pointing east.
  const int h = size / 4;
  const double shape[7][2] = {{0, -4.0 * h}, {4.0 * h, 0}, {2.0 * h, 0}, {2.0 * h, 3.0 * h},
                              {-2.0 * h, 3.0 * h}, {-2.0 * h, 0}, {-4.0 * h, 0}};
  const double a = angle * 3.14159265358979323846 / 180.0, ca = std::cos(a), sa = std::sin(a);
  krel_point p[7];
  for (int i = 0; i < 7; ++i) {
    double px = shape[i][0], py = shape[i][1];
    p[i] = {static_cast<int>(std::lround(px * ca - py * sa)), static_cast<int>(std::lround(px * sa + py * ca))};
  }
  // The text is grey only when the arrow is neither an exit nor hovered; the other three cases
  // keep it white.
  krel_rgb edge, fill, text_colour = white;
  if (!exit && !hovered) {
    edge = krel_rgb(96, 96, 96);
    fill = krel_rgb(32, 32, 32);
    text_colour = krel_rgb(96, 96, 96);
  } else if (exit && !hovered) {
    edge = white;
    fill = krel_rgb(32, 64, 32);
  } else if (!exit) {
    edge = krel_rgb(128, 128, 128);
    fill = krel_rgb(64, 32, 32);
  } else {
    edge = white;
    fill = krel_rgb(64, 160, 64);
  }
  // A black outline: every edge again, shifted a pixel in each of the eight directions.
  for (int sy = -1; sy <= 1; ++sy)
    for (int sx = -1; sx <= 1; ++sx) {
      if (!sx && !sy) continue;
      for (int i = 0; i < 7; ++i) {
        const krel_point& u = p[i];
        const krel_point& v = p[(i + 1) % 7];
        bitmap.DrawLine(x + u.x + sx, y + u.y + sy, x + v.x + sx, y + v.y + sy, black);
      }
    }
  // The polygon is drawn after the shifted outline, so it covers those lines inside its shape and
  // leaves a one-pixel black rim around it.
  bitmap.DrawPolygon(7, p, x, y, edge, fill);
  label(bitmap, font, text, x, y, text_colour);
}

void paint_automap_view(const automap_state& state, krel_bitmap& view, const krel_glyph_font& font) {
  view.Clear(black);
  if (!state.is_logged_in()) return;
  const int s = state.view_size(), c = s / 2, zoom = state.zoom();
  const int level = state.flash_level();
  // While flashing, the map bitmap is not drawn. Instead three square outlines, each one pixel
  // inside the last, reach zoom * level from the centre. With zoom 10, level 2 and c 125, they run
  // 105..145, 106..144 and 107..143.
  if (level > 0) {
    for (int i = 0; i < 3; ++i) {
      const int low = c + i - zoom * level, high = c + zoom * level - i;
      square_outline(view, low, low, high, high, white);
    }
  } else {
    const int half = state.bitmap_size() / 2;
    // The bitmap's centre is placed on the view's centre, then moved by the current offsets.
    view.DrawBitmapIgnoreAlpha(state.map_bitmap(), c - half - state.offset_x() - 1, c - half - state.offset_y() - 1);
  }
  // The player marker, in a colour that stands out from the player's own terrain.
  krel_rgb marker = white;
  const automap_grid& grid = state.grid();
  if (grid.room_exists(automap::centre, automap::centre)) {
    krel_rgb ground = state.terrain().colours(grid.at(automap::centre, automap::centre).terrain).main;
    // Each channel is set to 255 where the ground channel is below 176 and to 0 otherwise; ground
    // (200, 100, 50) gives a marker of (0, 255, 255).
    marker = krel_rgb(ground.red < 176 ? 255 : 0, ground.green < 176 ? 255 : 0, ground.blue < 176 ? 255 : 0);
  }
  // Two diamonds one pixel apart give a two-pixel-thick outline.
  diamond(view, c, zoom / 2, marker);
  diamond(view, c, zoom / 2 - 1, marker);
  if (!state.pointer_inside()) return;

  struct arrow {
    const char* text;
    int x, y, angle, size, direction, exit_bit;
  };
  // Positions and sizes scale with the view size. With s 250 the values are a = 102, d = 72,
  // corner 20 and diagonal 25, so N sits at (125, 23).
  const int a = s * 41 / 100, d = a * 71 / 100, corner = s * 20 / 250, diagonal = s / 10;
  // An arrow is drawn hovered when its direction equals hovered_direction(), and drawn as an exit
  // when its exit_bit is set in exits().
  const arrow arrows[] = {
      {"N", c, c - a, 0, corner, 7, automap::exit_north},
      {"S", c, c + a, 180, corner, 3, automap::exit_south},
      {"E", c + a, c, 90, corner, 1, automap::exit_east},
      {"W", c - a, c, 270, corner, 5, automap::exit_west},
      {"D", s * 92 / 100, s * 92 / 100, 180, corner, 9, automap::exit_down},
      {"U", s * 92 / 100, s * 8 / 100, 0, corner, 10, automap::exit_up},
      {"NW", c - d, c - d, -45, diagonal, 6, automap::exit_northwest},
      {"NE", c + d, c - d, 45, diagonal, 8, automap::exit_northeast},
      {"SW", c - d, c + d, -135, diagonal, 4, automap::exit_southwest},
      {"SE", c + d, c + d, 135, diagonal, 2, automap::exit_southeast},
  };
  for (const arrow& ar : arrows)
    draw_compass_arrow(view, ar.x, ar.y, ar.size, ar.angle, (state.exits() & ar.exit_bit) != 0,
                       state.hovered_direction() == ar.direction, ar.text, font);
}

void paint_automap_display(krel_bitmap& bitmap, const automap_header& header, const krel_glyph_font& font) {
  const int w = bitmap.width(), h = bitmap.height();
  // This clears only the header strip, rows 1 to 20 inside the border.
  bitmap.DrawFilledRectangle(1, 1, w - 2, 20, black);
  krel_text_extent combat = krel_bitmap::TextExtent(font, "Combat!");
  // The x position centred for "Combat!", and at least 5, is also used for "  Map  " while logged
  // out; the area name starts at 4 instead.
  int x = w / 2 - combat.width / 2;
  if (x < 5) x = 5;
  const char* text = "  Map  ";
  krel_rgb colour = white;
  if (!header.logged_in) {
  } else if (header.combat) {
    text = "Combat!";
    colour = krel_rgb(255, 128, 128);
  } else {
    text = header.area_name ? header.area_name : "";
    x = 4;
  }
  // An empty area name is measured as "M", so its vertical position still uses a real text height.
  krel_text_extent extent = krel_bitmap::TextExtent(font, *text ? text : "M");
  bitmap.DrawTextTransparent(font, text, x, (20 - extent.height) / 2 + 1, colour);
  krel_rgb border = header.border_flash == 1 ? white : header.border_flash == 2 ? black : header.theme_colour;
  bitmap.DrawLine(0, 0, w - 1, 0, border);
  bitmap.DrawLine(w - 1, 0, w - 1, h - 1, border);
  bitmap.DrawLine(w - 1, h - 1, 0, h - 1, border);
  bitmap.DrawLine(0, h - 1, 0, 0, border);
  // This line at row 21 separates the header from the renderer below it.
  bitmap.DrawLine(0, 21, w - 1, 21, border);
  // The four corner pixels are set to black after the border is drawn over them.
  bitmap.SetPixel(0, 0, black);
  bitmap.SetPixel(w - 1, 0, black);
  bitmap.SetPixel(0, h - 1, black);
  bitmap.SetPixel(w - 1, h - 1, black);
}
