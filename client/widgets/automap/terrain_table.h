// The terrain table of a map: per terrain index a base colour, an unused value and two optional
// texture colours, as the server's terrain metadata sends them. It survives disconnects and is
// replaced only by the next metadata message.
#pragma once

#include <cstdint>
#include <vector>

#include "client/drawing/krel_rgb.h"

struct terrain_table_entry {
  uint32_t base_colour = 0;    // 0xRRGGBB
  uint32_t spare = 0;          // carried, never drawn
  uint32_t second_colour = 0;  // 0: base at 85 %
  uint32_t third_colour = 0;   // 0: base at 120 %
};

struct terrain_colours_t {
  krel_rgb main, second, third;
  bool operator==(const terrain_colours_t&) const = default;
};

class terrain_table {
 public:
  // Replaces the whole table; a count of 0 (or below) empties it.
  void replace(const terrain_table_entry* entries, int count);
  int size() const { return static_cast<int>(entries_.size()); }
  // The three colours of a terrain index; black for an index outside the table.
  terrain_colours_t colours(int index) const;

 private:
  std::vector<terrain_table_entry> entries_;
};
// Each component of colour scaled by percent and capped at 255.
krel_rgb scale_colour(uint32_t rrggbb, int percent);
