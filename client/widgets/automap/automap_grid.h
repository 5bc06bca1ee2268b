// The map grid: 23 x 23 cells describing the 11 x 11 rooms around the player, the edges between
// them and the corners where four rooms meet. Which values a cell uses depends on the parity of
// its coordinates: rooms at odd x and odd y, edges where one coordinate is even, corners at
// even x and even y. The player's room is the centre cell (11, 11).
#pragma once

#include <cstddef>
#include <cstdint>

namespace automap {

inline constexpr int grid_size = 23;
inline constexpr int centre = 11;
// A queued map text is cut to this many bytes.
inline constexpr int max_queued_text = 4079;
// Maps waiting behind a running slide; past this many the oldest waiting one is dropped (the
// player is better served by where they are now than by every step on the way).
inline constexpr size_t max_queued_maps = 32;

// Edge and diagonal codes; 0 and 1 draw nothing.
enum edge_code : int { edge_open = 0, edge_green_marker = 2, edge_red_marker = 3, edge_wall = 4 };

// Room marker flags.
enum room_mark : int { mark_star = 1, mark_road = 2, mark_trail = 4, mark_up = 8, mark_down = 16 };

// Exit mask bits of the compass.
enum exit_bit : int {
  exit_north = 1,
  exit_northeast = 2,
  exit_east = 4,
  exit_southeast = 8,
  exit_south = 16,
  exit_southwest = 32,
  exit_west = 64,
  exit_northwest = 128,
  exit_up = 256,
  exit_down = 512,
};

// The corner code holds two diagonals: upper-left to lower-right in bits 0-5, upper-right to
// lower-left in bits 16-21.
inline int falling_diagonal(int code) { return code & 0x3f; }
inline int rising_diagonal(int code) { return (code >> 16) & 0x3f; }

}  // namespace automap

struct automap_cell {
  int32_t terrain = 0;
  int32_t marks = 0;
  int32_t seed = 0;  // 0: no room here
  int32_t spare = 0;
  int32_t code = 0;
  bool operator==(const automap_cell&) const = default;
};

struct automap_grid {
  automap_cell cells[automap::grid_size][automap::grid_size];  // [y][x]

  automap_cell& at(int x, int y) { return cells[y][x]; }
  const automap_cell& at(int x, int y) const { return cells[y][x]; }
  // A room cell with a non-zero seed; anything outside the grid is no room.
  bool room_exists(int x, int y) const {
    return x >= 0 && y >= 0 && x < automap::grid_size && y < automap::grid_size && cells[y][x].seed != 0;
  }
  void clear() { *this = automap_grid(); }
  bool operator==(const automap_grid&) const = default;
};
