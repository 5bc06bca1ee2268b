// Map texts for the tests: a well-formed text built from a grid the way the server writes it.
#pragma once

#include <string>

#include "client/widgets/automap/automap_grid.h"

inline char code_char(int value) { return static_cast<char>(64 + value); }

// Every row of every section full and ended by a line feed; slide and flash bytes as given
// (0: none).
inline std::string map_text_from_grid(const automap_grid& g, char slide, char flash = 0) {
  std::string out(1, slide);
  for (int y = 0; y <= 22; y += 2) {
    for (int x = 1; x <= 21; x += 2) out += code_char(g.at(x, y).code);
    out += '\n';
  }
  for (int y = 1; y <= 21; y += 2) {
    for (int x = 0; x <= 22; x += 2) out += code_char(g.at(x, y).code);
    out += '\n';
  }
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 0; y <= 22; y += 2) {
      for (int x = 0; x <= 22; x += 2) {
        int code = g.at(x, y).code;
        out += static_cast<char>(64 | (pass == 0 ? code & 0x3f : (code >> 16) & 0x3f));
      }
      out += '\n';
    }
  for (int y = 1; y <= 21; y += 2) {
    for (int x = 1; x <= 21; x += 2) {
      const automap_cell& c = g.at(x, y);
      out += code_char(c.terrain);
      out += code_char(c.marks);
      out += code_char(c.seed);
      out += code_char(c.spare);
    }
    out += '\n';
  }
  if (flash) out += flash;
  return out;
}

// A small world: a 3 x 3 block of rooms around the player with a wall, doors, a road and a
// diagonal passage, everything else empty.
inline automap_grid sample_grid() {
  automap_grid g;
  // Corners without a diagonal passage are closed both ways, as the server sends them.
  for (int y = 0; y <= 22; y += 2)
    for (int x = 0; x <= 22; x += 2) g.at(x, y).code = automap::edge_wall | (automap::edge_wall << 16);
  for (int y = 9; y <= 13; y += 2)
    for (int x = 9; x <= 13; x += 2) {
      automap_cell& room = g.at(x, y);
      room.terrain = (x + y) % 3;
      room.seed = x * 3 + y;
      room.spare = 1;
    }
  g.at(9, 11).marks = automap::mark_road;
  g.at(11, 11).marks = automap::mark_road | automap::mark_star;
  g.at(13, 11).marks = automap::mark_road | automap::mark_up;
  g.at(11, 13).marks = automap::mark_trail | automap::mark_down;
  g.at(11, 10).code = automap::edge_wall;          // wall north of the player
  g.at(12, 11).code = 0;                           // open east
  g.at(10, 11).code = automap::edge_green_marker;  // open door west
  g.at(11, 12).code = automap::edge_red_marker;    // closed door south
  g.at(12, 12).code = 1 | (automap::edge_wall << 16);
  g.at(10, 10).code = automap::edge_wall | (2 << 16);
  return g;
}
