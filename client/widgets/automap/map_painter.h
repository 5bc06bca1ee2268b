// Painting the map: the five layers of the map bitmap (terrain with its texture, diagonals and
// wall corners, roads and trails, room markers, edges), the renderer's view (the bitmap at its
// animated offset, flash squares, player marker, compass) and the display's header and border.
// Every random sequence is seeded from room seeds, so the same map always gives the same picture.
#pragma once

#include "client/drawing/krel_bitmap.h"
#include "client/widgets/automap/automap_grid.h"
#include "client/widgets/automap/terrain_table.h"

class automap_state;

// The generator the texture and the roads draw from: the C library's classic linear congruential
// sequence of 15-bit values, kept here so the picture is the same on every platform.
class map_random {
 public:
  explicit map_random(unsigned seed = 1) : state_(seed) {}
  void seed(unsigned seed) { state_ = seed; }
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7fff);
  }

 private:
  unsigned state_;
};

// Centre pixel of cell (x, y) on either axis.
inline int cell_centre(int index, int zoom) { return index * zoom + zoom / 2 + 1; }

// Draws the layers over a bitmap already cleared to black (bitmap size zoom x 23 + 1).
void draw_map_layers(const automap_grid& grid, const terrain_table& terrain, int zoom, krel_bitmap& bitmap);

// Individual layers, in drawing order (tests look at one at a time).
void draw_terrain_layer(const automap_grid& grid, const terrain_table& terrain, int zoom, krel_bitmap& bitmap);
void draw_diagonal_layer(const automap_grid& grid, const terrain_table& terrain, int zoom, krel_bitmap& bitmap);
void draw_road_layer(const automap_grid& grid, int zoom, krel_bitmap& bitmap);
void draw_marker_layer(const automap_grid& grid, int zoom, krel_bitmap& bitmap);
void draw_edge_layer(const automap_grid& grid, int zoom, krel_bitmap& bitmap);

// The renderer's view, view_size square: black while not logged in; else the flash squares or
// the map bitmap at its offsets, the player marker and, while the pointer is inside, the compass.
void paint_automap_view(const automap_state& state, krel_bitmap& view, const krel_glyph_font& font);

// One compass arrow of size s at (x, y), turned angle degrees clockwise from up.
void draw_compass_arrow(krel_bitmap& bitmap, int x, int y, int size, int angle, bool exit, bool hovered,
                        const char* label, const krel_glyph_font& font);

// The display around the renderer: header line, border and border flash.
struct automap_header {
  bool logged_in = false;
  bool combat = false;
  const char* area_name = "";
  int border_flash = 0;  // 0 theme colour, 1 white, 2 black
  krel_rgb theme_colour{192, 192, 192};
};
void paint_automap_display(krel_bitmap& bitmap, const automap_header& header, const krel_glyph_font& font);
