// Where the map asks to go. In layout 0 it heads the scrollback's corner, its size setting the
// corner's width and twice its border the margin, even while hidden or floating in its own frame
// (then the group display keeps the same place); it shows there only while playing. In layouts 1
// and 2 it heads the left column when docked and switched on, its width the column's.
#pragma once

#include <optional>

#include "client/layout/main_window_layout.h"

struct automap_layout_state {
  bool docked = true;
  bool switched_on = true;
  bool playing = false;
  int width = 0, height = 0, border = 0;
};

inline std::optional<layout_request> automap_layout(window_layout layout, const automap_layout_state& map) {
  if (layout == window_layout::embedded) {
    return layout_request{.slot = layout_slot::output_corner,
                          .order = slot_order::first,
                          .width = map.width,
                          .height = map.height,
                          .margin = 2 * map.border,
                          .shown = map.docked && map.switched_on && map.playing};
  }
  if (!map.docked || !map.switched_on) return std::nullopt;
  return layout_request{
      .slot = layout_slot::left_column, .order = slot_order::first, .width = map.width, .height = map.height};
}
