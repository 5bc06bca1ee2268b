/*
 * Routes dispatch events into the automap's two states. Map texts, wall bumps, exits and terrain
 * go to the map state, and the area name, combat and border flash go to the header state. Clearing
 * touches both.
 */
#include "client/widgets/automap/automap_controller.h"

#include "client/widgets/automap/terrain_table.h"

void automap_controller::subscribe(event_hub& events, std::vector<event_hub::subscription>& into) {
  // Each handler captures this, so the controller must stay alive while its subscriptions can
  // fire.
  into.push_back(events.subscribe<map_text_event>([this](const map_text_event& e) { queue_socket_data(e.text, e.length); }));
  into.push_back(events.subscribe<area_name_event>([this](const area_name_event& e) { set_area_name(e.name); }));
  into.push_back(events.subscribe<wall_bump_event>([this](const wall_bump_event& e) { wall_bump(e.direction); }));
  into.push_back(events.subscribe<combat_event>([this](const combat_event& e) { set_combat(e.on); }));
  into.push_back(events.subscribe<exits_event>([this](const exits_event& e) { set_exits(e.mask); }));
  into.push_back(events.subscribe<map_cleared_event>([this](const map_cleared_event&) { clear_map(); }));
  into.push_back(
      events.subscribe<terrain_table_event>([this](const terrain_table_event& e) { set_terrain_table(e.entries, e.count); }));
}

void automap_controller::queue_socket_data(const char* text, int length) { map_.queue_socket_data(text, length); }

void automap_controller::set_area_name(const char* text) { header_.set_area_name(text); }

void automap_controller::wall_bump(int direction) { map_.wall_bump(direction); }

// Any non-zero value counts as combat.
void automap_controller::set_combat(int on) { header_.set_combat(on != 0); }

void automap_controller::set_exits(int mask) { map_.set_exits(mask); }

void automap_controller::start_border_flash() { header_.start_border_flash(); }

// A disconnect empties the header before the map.
void automap_controller::clear_map() {
  header_.clear();
  map_.clear_map();
}

void automap_controller::set_terrain_table(const terrain_entry* entries, int count) {
  std::vector<terrain_table_entry> table;
  // With null entries or a count of 0 or less the loop adds nothing, and the terrain table is
  // replaced by an empty one.
  for (int i = 0; entries && i < count; ++i) {
    const terrain_entry& e = entries[i];
    // Only four colour fields are copied per entry, so a count of 3 yields three entries in the
    // same order.
    table.push_back({e.base_colour, e.spare_colour, e.second_colour, e.third_colour});
  }
  map_.terrain().replace(table.data(), static_cast<int>(table.size()));
  // Terrain already on screen takes its new colours.
  if (map_.has_map()) map_.redraw_map();
}

