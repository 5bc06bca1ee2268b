// The automap as the dispatch's events reach it: map texts, area name, combat, wall bumps, exits,
// the border flash, the terrain table and the disconnect all go to the map state or the header
// state. No toolkit here: the window classes hold the two states and repaint when they change.
#pragma once

#include <vector>

#include "client/events/event_hub.h"
#include "client/events/events.h"
#include "client/widgets/automap/automap_display_state.h"
#include "client/widgets/automap/automap_state.h"

class automap_controller {
 public:
  automap_controller(automap_state& map, automap_display_state& header) : map_(map), header_(header) {}

  // Subscribes the map's events, keeping the tokens in into.
  void subscribe(event_hub& events, std::vector<event_hub::subscription>& into);

  void queue_socket_data(const char* text, int length);
  void set_area_name(const char* text);
  void wall_bump(int direction);
  void set_combat(int on);
  void set_exits(int mask);
  void start_border_flash();
  void clear_map();
  void set_terrain_table(const terrain_entry* entries, int count);

 private:
  automap_state& map_;
  automap_display_state& header_;
};
