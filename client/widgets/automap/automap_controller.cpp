#include "client/widgets/automap/automap_controller.h"

#include <vector>

#include "client/widgets/automap/terrain_table.h"

void automap_controller::queue_socket_data(const char* text, int length) { map_.queue_socket_data(text, length); }

void automap_controller::set_area_name(const char* text) { header_.set_area_name(text); }

void automap_controller::wall_bump(int direction) { map_.wall_bump(direction); }

void automap_controller::set_combat(int on) { header_.set_combat(on != 0); }

void automap_controller::set_exits(int mask) { map_.set_exits(mask); }

void automap_controller::start_border_flash() { header_.start_border_flash(); }

void automap_controller::clear_map() {
  header_.clear();
  map_.clear_map();
}

void automap_controller::set_terrain_table(const terrain_entry* entries, int count) {
  std::vector<terrain_table_entry> table;
  for (int i = 0; entries && i < count; ++i) {
    const terrain_entry& e = entries[i];
    table.push_back({e.base_colour, e.spare_colour, e.second_colour, e.third_colour});
  }
  ::set_terrain_table(table.data(), static_cast<int>(table.size()));
  // Terrain already on screen takes its new colours.
  if (map_.has_map()) map_.redraw_map();
}

void automap_controller::step_size(int delta) {
  if (step_size_handler) step_size_handler(delta);
}
