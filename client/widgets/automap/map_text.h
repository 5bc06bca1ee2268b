// The map text the server sends after every move: a movement code, five sections of rows that
// fill the grid (horizontal edges, vertical edges, the two diagonals of every corner, rooms) and
// an optional flash code. Rows end at a line feed; whatever a row holds beyond its width is
// skipped to the next line feed and logged as a bogus character.
#pragma once

#include <vector>

#include "client/widgets/automap/automap_grid.h"

// The slide that brings a new map in, from the movement code (byte 0).
enum class map_slide { none, north, east, south, west, northeast, southeast, southwest, northwest };

// "A".."H" give north, east, south, west, northeast, southeast, southwest, northwest.
map_slide slide_from_code(int code);

// Offsets (in pixels) at which the new map starts for a slide at that zoom.
struct map_offset {
  int x = 0;
  int y = 0;
  bool operator==(const map_offset&) const = default;
};
map_offset slide_offset(map_slide slide, int zoom);

struct map_bogus_char {
  const char* section;  // "1", "2", "2a", "2b" or "3"
  int code;             // the first character that did not fit; 0 at the end of the text
  bool operator==(const map_bogus_char& o) const;
};

struct map_text_result {
  map_slide slide = map_slide::none;
  int flash_mode = 0;   // 1 growing squares, 2 shrinking squares
  int flash_level = 0;  // 1 for mode 1, 9 for mode 2, 0 without flash
  std::vector<map_bogus_char> bogus;
};

// Clears the grid and fills it from the text (length bytes, no terminator needed). Each bogus
// row is also logged at debug level 2 or more.
map_text_result parse_map_text(const char* text, int length, automap_grid& grid);
