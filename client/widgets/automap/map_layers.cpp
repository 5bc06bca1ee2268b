// The five layers of the map bitmap.
#include <algorithm>
#include <cmath>

#include "client/widgets/automap/map_painter.h"
#include "client/widgets/automap/terrain_table.h"

namespace {

using automap::grid_size;

const krel_rgb black(0, 0, 0);
const krel_rgb white(255, 255, 255);
const krel_rgb green_marker(0, 128, 0);
const krel_rgb red_marker(192, 0, 0);
const krel_rgb road_dark(92, 51, 23);
const krel_rgb road_light(131, 90, 34);

// Main colour of the room at cell (x, y); black where there is no room.
krel_rgb room_colour(const automap_grid& grid, const terrain_table& terrain, int x, int y) {
  if (!grid.room_exists(x, y)) return black;
  return terrain.colours(grid.at(x, y).terrain).main;
}

krel_rgb blend(krel_rgb a, krel_rgb b, int num, int den) {
  return krel_rgb(a.red + (b.red - a.red) * num / den, a.green + (b.green - a.green) * num / den,
                  a.blue + (b.blue - a.blue) * num / den);
}

int edge_code_at(const automap_grid& grid, int x, int y) {
  if (x < 0 || y < 0 || x >= grid_size || y >= grid_size) return 0;
  return grid.at(x, y).code;
}

}  // namespace

void draw_terrain_layer(const automap_grid& grid, const terrain_table& terrain, int zoom, krel_bitmap& bitmap) {
  const int inner = 2 * zoom - 3;
  const int half_inner = zoom - 2;
  // (a) Room squares.
  for (int y = 1; y < grid_size; y += 2)
    for (int x = 1; x < grid_size; x += 2) {
      if (!grid.room_exists(x, y)) continue;
      int cx = cell_centre(x, zoom), cy = cell_centre(y, zoom);
      bitmap.DrawFilledRectangle(cx - zoom, cy - zoom, cx + zoom - 1, cy + zoom - 1, room_colour(grid, terrain, x, y));
    }
  // (b) Blend strips across the edges between rooms.
  for (int y = 0; y < grid_size; ++y)
    for (int x = 0; x < grid_size; ++x) {
      bool horizontal = (x & 1) && !(y & 1), vertical = !(x & 1) && (y & 1);
      if (!horizontal && !vertical) continue;
      int cx = cell_centre(x, zoom), cy = cell_centre(y, zoom);
      if (horizontal) {
        if (!grid.room_exists(x, y - 1) && !grid.room_exists(x, y + 1)) continue;
        bitmap.DrawYGradientRectangle(cx - half_inner, cy - 1, cx + half_inner, cy + 1, room_colour(grid, terrain, x, y - 1),
                                      room_colour(grid, terrain, x, y + 1));
      } else {
        if (!grid.room_exists(x - 1, y) && !grid.room_exists(x + 1, y)) continue;
        bitmap.DrawXGradientRectangle(cx - 1, cy - half_inner, cx + 1, cy + half_inner, room_colour(grid, terrain, x - 1, y),
                                      room_colour(grid, terrain, x + 1, y));
      }
    }
  // (c) Inner corners: a 3 x 3 bilinear blend of the four rooms.
  for (int y = 2; y <= 20; y += 2)
    for (int x = 2; x <= 20; x += 2) {
      if (!grid.room_exists(x - 1, y - 1) && !grid.room_exists(x + 1, y - 1) && !grid.room_exists(x - 1, y + 1) &&
          !grid.room_exists(x + 1, y + 1))
        continue;
      krel_rgb ul = room_colour(grid, terrain, x - 1, y - 1), ur = room_colour(grid, terrain, x + 1, y - 1);
      krel_rgb ll = room_colour(grid, terrain, x - 1, y + 1), lr = room_colour(grid, terrain, x + 1, y + 1);
      int cx = cell_centre(x, zoom), cy = cell_centre(y, zoom);
      for (int j = 0; j < 3; ++j) {
        krel_rgb left = blend(ul, ll, j + 1, 4), right = blend(ur, lr, j + 1, 4);
        for (int i = 0; i < 3; ++i) bitmap.SetPixel(cx - 1 + i, cy - 1 + j, blend(left, right, i + 1, 4));
      }
    }
  // (d) Texture: speckles of the third and second colours, the same for the same seed.
  if (inner <= 0) return;
  const int count = inner * inner / 32;
  map_random random;
  for (int y = 1; y < grid_size; y += 2)
    for (int x = 1; x < grid_size; x += 2) {
      const automap_cell& room = grid.at(x, y);
      if (!room.seed) continue;
      terrain_colours_t colours = terrain.colours(room.terrain);
      int left = cell_centre(x, zoom) - half_inner, top = cell_centre(y, zoom) - half_inner;
      random.seed(static_cast<unsigned>(room.seed));
      for (int pass = 0; pass < 2; ++pass) {
        krel_rgb colour = pass == 0 ? colours.third : colours.second;
        for (int i = 0; i < count; ++i) {
          int px = (random.next() & 0x7fff) * inner / 32768;
          int py = (random.next() & 0x7fff) * inner / 32768;
          bitmap.SetPixel(left + px, top + py, colour);
        }
      }
    }
}

namespace {

// A diagonal band across the corner centred at (px, py): lines parallel to the diagonal, each
// shifted sideways by a pixel, coloured from one room to the other. slope +1 runs from upper
// left to lower right, -1 from upper right to lower left. Edges are white lines on either side.
struct corner_band {
  krel_bitmap& bitmap;
  int px, py, reach, half_width, slope;

  void line(int shift, krel_rgb from, krel_rgb to) const {
    int x1 = slope > 0 ? px - reach : px + reach;
    int x2 = slope > 0 ? px + reach : px - reach;
    bitmap.DrawGradientLine(x1 + shift, py - reach, x2 + shift, py + reach, from, to);
  }
  void fill(krel_rgb from, krel_rgb to) const {
    for (int k = -half_width; k <= half_width; ++k) line(k, from, to);
  }
  // side +1: the room to the right of the diagonal, -1: to its left.
  void edge(int side) const { line(side * (half_width + 1), white, white); }
  // The door marker: a short double line across the middle of the band.
  void marker(krel_rgb colour) const {
    int h = std::max(reach / 2, 1);
    for (int k = 0; k < 2; ++k) {
      if (slope > 0) bitmap.DrawLine(px - h + k, py + h, px + h + k, py - h, colour);
      else bitmap.DrawLine(px - h + k, py - h, px + h + k, py + h, colour);
    }
  }
};

}  // namespace

void draw_diagonal_layer(const automap_grid& grid, const terrain_table& terrain, int zoom, krel_bitmap& bitmap) {
  const int reach = zoom / 2 + 1;
  const int half_width = std::max(zoom / 4, 1);
  const int stub = zoom / 2;
  for (int y = 0; y < grid_size; y += 2)
    for (int x = 0; x < grid_size; x += 2) {
      const int code = grid.at(x, y).code;
      const int px = cell_centre(x, zoom), py = cell_centre(y, zoom);
      const bool ul = grid.room_exists(x - 1, y - 1), ur = grid.room_exists(x + 1, y - 1);
      const bool ll = grid.room_exists(x - 1, y + 1), lr = grid.room_exists(x + 1, y + 1);
      const int up = edge_code_at(grid, x, y - 1), down = edge_code_at(grid, x, y + 1);
      const int left = edge_code_at(grid, x - 1, y), right = edge_code_at(grid, x + 1, y);
      bool band = false;
      // Upper left to lower right; the other rooms are upper right (right side) and lower left.
      int d = automap::falling_diagonal(code);
      if (d != automap::edge_wall && (ul || lr)) {
        corner_band b{bitmap, px, py, reach, half_width, 1};
        b.fill(room_colour(grid, terrain, x - 1, y - 1), room_colour(grid, terrain, x + 1, y + 1));
        bool edge_right = !ur || (up && right), edge_left = !ll || (left && down);
        if (edge_right) b.edge(1);
        if (edge_left) b.edge(-1);
        if (edge_right && edge_left && (d == 2 || d == 3)) b.marker(d == 2 ? green_marker : red_marker);
        band = true;
      }
      // Upper right to lower left; the other rooms are lower right (right side) and upper left.
      d = automap::rising_diagonal(code);
      if (d != automap::edge_wall && (ur || ll)) {
        corner_band b{bitmap, px, py, reach, half_width, -1};
        b.fill(room_colour(grid, terrain, x + 1, y - 1), room_colour(grid, terrain, x - 1, y + 1));
        bool edge_right = !lr || (right && down), edge_left = !ul || (up && left);
        if (edge_right) b.edge(1);
        if (edge_left) b.edge(-1);
        if (edge_right && edge_left && (d == 2 || d == 3)) b.marker(d == 2 ? green_marker : red_marker);
        band = true;
      }
      if (band) continue;
      // Wall stubs, so walls join up across the corner.
      for (int k = -1; k <= 1; ++k) {
        if (up) bitmap.DrawLine(px + k, py - stub, px + k, py, white);
        if (down) bitmap.DrawLine(px + k, py, px + k, py + stub, white);
        if (left) bitmap.DrawLine(px - stub, py + k, px, py + k, white);
        if (right) bitmap.DrawLine(px, py + k, px + stub, py + k, white);
      }
    }
}

namespace {

// One road or trail from room centre (ax, ay) to room centre (bx, by); the random walk moves the
// line across its width. Horizontal links wander vertically, the others horizontally.
void draw_path(krel_bitmap& bitmap, map_random& random, int ax, int ay, int bx, int by, bool road) {
  const int dx = bx - ax, dy = by - ay;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  const bool wander_y = dy == 0;
  int s = 3;
  for (int i = 0; i <= steps; ++i) {
    int x = ax + (steps ? dx * i / steps : 0), y = ay + (steps ? dy * i / steps : 0);
    int r = random.next() & 15;
    if (r < 4 && s > 0) s = s == 5 ? 3 : s - 1;
    if (r > 11 && s < 6) s = s == 1 ? 3 : s + 1;
    int offset = s < 2 ? 0 : s <= 4 ? -1 : -2;
    auto put = [&](int o, krel_rgb colour) {
      if (wander_y) bitmap.SetPixel(x, y + o, colour);
      else bitmap.SetPixel(x + o, y, colour);
    };
    if (road) {
      put(offset - 1, road_light);
      put(offset, road_dark);
      put(offset + 1, road_light);
    } else if (random.next() & 0xf0) {
      put(offset, road_dark);
    }
  }
}

bool on_path(const automap_cell& room) { return room.marks & (automap::mark_road | automap::mark_trail); }

}  // namespace

void draw_road_layer(const automap_grid& grid, int zoom, krel_bitmap& bitmap) {
  struct link {
    int dx, dy;
    bool doubled;
  };
  // Right, down, down-right, down-left; each link is drawn once from its upper or left room.
  static const link links[] = {{2, 0, false}, {0, 2, true}, {2, 2, true}, {-2, 2, true}};
  map_random random;
  for (int y = 1; y < grid_size; y += 2)
    for (int x = 1; x < grid_size; x += 2) {
      if (!grid.room_exists(x, y) || !on_path(grid.at(x, y))) continue;
      const automap_cell& a = grid.at(x, y);
      for (const link& l : links) {
        int bx = x + l.dx, by = y + l.dy;
        if (!grid.room_exists(bx, by) || !on_path(grid.at(bx, by))) continue;
        const automap_cell& b = grid.at(bx, by);
        // The edge or diagonal between them.
        int code;
        if (l.dy == 0) code = grid.at(x + 1, y).code;
        else if (l.dx == 0) code = grid.at(x, y + 1).code;
        else if (l.dx > 0) code = automap::falling_diagonal(grid.at(x + 1, y + 1).code);
        else code = automap::rising_diagonal(grid.at(x - 1, y + 1).code);
        if (code == automap::edge_wall) continue;
        unsigned sa = static_cast<unsigned>(a.seed), sb = static_cast<unsigned>(b.seed);
        random.seed(l.doubled ? (sa * 2) ^ sb : sa ^ sb);
        bool road = (a.marks & automap::mark_road) && (b.marks & automap::mark_road);
        draw_path(bitmap, random, cell_centre(x, zoom), cell_centre(y, zoom), cell_centre(bx, zoom),
                  cell_centre(by, zoom), road);
      }
    }
}

void draw_marker_layer(const automap_grid& grid, int zoom, krel_bitmap& bitmap) {
  const int arm = zoom / 3 + 1;
  const double pi = 3.14159265358979323846;
  for (int y = 1; y < grid_size; y += 2)
    for (int x = 1; x < grid_size; x += 2) {
      if (!grid.room_exists(x, y)) continue;
      const int marks = grid.at(x, y).marks;
      const int cx = cell_centre(x, zoom), cy = cell_centre(y, zoom);
      if (marks & automap::mark_star) {
        const int radius = zoom - 2;
        krel_point p[8];
        for (int i = 0; i < 8; ++i) {
          double a = i * 135.0 * pi / 180.0;
          p[i] = {cx + static_cast<int>(std::lround(radius * std::sin(a))),
                  cy - static_cast<int>(std::lround(radius * std::cos(a)))};
        }
        for (int i = 0; i < 8; ++i) bitmap.DrawLine(p[i].x, p[i].y, p[(i + 1) % 8].x, p[(i + 1) % 8].y, black);
        continue;
      }
      if (marks & automap::mark_up) {
        int top = cy - zoom + 2;
        for (int k = 0; k < 2; ++k) {
          bitmap.DrawLine(cx, top + k, cx - arm, top + k + arm, black);
          bitmap.DrawLine(cx, top + k, cx + arm, top + k + arm, black);
        }
      }
      if (marks & automap::mark_down) {
        int bottom = cy + zoom - 3;
        for (int k = 0; k < 2; ++k) {
          bitmap.DrawLine(cx, bottom - k, cx - arm, bottom - k - arm, black);
          bitmap.DrawLine(cx, bottom - k, cx + arm, bottom - k - arm, black);
        }
      }
    }
}

void draw_edge_layer(const automap_grid& grid, int zoom, krel_bitmap& bitmap) {
  const int half = zoom / 2;
  for (int y = 0; y < grid_size; ++y)
    for (int x = 0; x < grid_size; ++x) {
      bool horizontal = (x & 1) && !(y & 1), vertical = !(x & 1) && (y & 1);
      if (!horizontal && !vertical) continue;
      const int code = grid.at(x, y).code;
      if (code < 2 || code > 4) continue;
      const int cx = cell_centre(x, zoom), cy = cell_centre(y, zoom);
      // A line across the cell at sideways offset k, reaching `extra` beyond it at each end.
      auto line = [&](int k, int extra, krel_rgb colour) {
        if (horizontal) bitmap.DrawLine(cx - half - extra, cy + k, cx + half + extra, cy + k, colour);
        else bitmap.DrawLine(cx + k, cy - half - extra, cx + k, cy + half + extra, colour);
      };
      if (code == automap::edge_green_marker) line(0, 0, green_marker);
      else if (code == automap::edge_red_marker) line(0, 0, red_marker);
      else {
        line(-1, 0, white);
        line(0, 1, white);
        line(1, 0, white);
      }
    }
}

void draw_map_layers(const automap_grid& grid, const terrain_table& terrain, int zoom, krel_bitmap& bitmap) {
  draw_terrain_layer(grid, terrain, zoom, bitmap);
  draw_diagonal_layer(grid, terrain, zoom, bitmap);
  draw_road_layer(grid, zoom, bitmap);
  draw_marker_layer(grid, zoom, bitmap);
  draw_edge_layer(grid, zoom, bitmap);
}
