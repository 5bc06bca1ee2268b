/*
 * Keeps its own copy of the terrain entries and turns one entry into three drawing colours; an
 * unset second or third colour is made from the base colour, scaled down or up.
 */
#include "client/widgets/automap/terrain_table.h"

#include <algorithm>

void terrain_table::replace(const terrain_table_entry* entries, int count) {
  if (!entries || count <= 0) {
    entries_.clear();
    return;
  }
  entries_.assign(entries, entries + count);
}

krel_rgb scale_colour(uint32_t rrggbb, int percent) {
  krel_rgb c = krel_rgb::from_hex(rrggbb);
  // Integer maths, capped at 255: a component of 200 gives 170 at 85 % and 240 at 120 %, and 230
  // at 120 % gives 276, which is capped to 255.
  auto scale = [percent](int v) { return std::min(255, v * percent / 100); };
  return krel_rgb(scale(c.red), scale(c.green), scale(c.blue));
}

terrain_colours_t terrain_table::colours(int index) const {
  if (index < 0 || index >= size()) return {};
  const terrain_table_entry& e = entries_[static_cast<size_t>(index)];
  terrain_colours_t out;
  out.main = scale_colour(e.base_colour, 100);
  out.second = e.second_colour ? scale_colour(e.second_colour, 100) : scale_colour(e.base_colour, 85);
  out.third = e.third_colour ? scale_colour(e.third_colour, 100) : scale_colour(e.base_colour, 120);
  return out;
}
