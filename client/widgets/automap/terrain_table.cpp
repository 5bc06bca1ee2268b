#include "client/widgets/automap/terrain_table.h"

#include <algorithm>

namespace {

std::vector<terrain_table_entry>& table() {
  static std::vector<terrain_table_entry> entries;
  return entries;
}

}  // namespace

void set_terrain_table(const terrain_table_entry* entries, int count) {
  if (!entries || count <= 0) {
    table().clear();
    return;
  }
  table().assign(entries, entries + count);
}

int terrain_table_size() { return static_cast<int>(table().size()); }

krel_rgb scale_colour(uint32_t rrggbb, int percent) {
  krel_rgb c = krel_rgb::from_hex(rrggbb);
  auto scale = [percent](int v) { return std::min(255, v * percent / 100); };
  return krel_rgb(scale(c.red), scale(c.green), scale(c.blue));
}

terrain_colours_t terrain_colours(int index) {
  if (index < 0 || index >= terrain_table_size()) return {};
  const terrain_table_entry& e = table()[static_cast<size_t>(index)];
  terrain_colours_t out;
  out.main = scale_colour(e.base_colour, 100);
  out.second = e.second_colour ? scale_colour(e.second_colour, 100) : scale_colour(e.base_colour, 85);
  out.third = e.third_colour ? scale_colour(e.third_colour, 100) : scale_colour(e.base_colour, 120);
  return out;
}
