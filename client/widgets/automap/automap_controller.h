// The automap as the dispatch reaches it: map texts, area name, combat, wall bumps, exits, the
// border flash, the terrain table and the disconnect all go to the map state or the header state.
// No toolkit here: the window classes hold the two states and repaint when they change.
#pragma once

#include "client/dispatch/dispatch_sinks.h"
#include "client/widgets/automap/automap_display_state.h"
#include "client/widgets/automap/automap_state.h"

#include <functional>

class automap_controller : public automap_sink {
 public:
  automap_controller(automap_state& map, automap_display_state& header) : map_(map), header_(header) {}

  void queue_socket_data(const char* text, int length) override;
  void set_area_name(const char* text) override;
  void wall_bump(int direction) override;
  void set_combat(int on) override;
  void set_exits(int mask) override;
  void start_border_flash() override;
  void clear_map() override;
  void set_terrain_table(const terrain_entry* entries, int count) override;
  void step_size(int delta) override;

  // Zoom steps resize windows and run a layout: the part that owns them does it.
  std::function<void(int delta)> step_size_handler;

 private:
  automap_state& map_;
  automap_display_state& header_;
};
