// Where the group display asks to go: docked in the scrollback (layout 0), into its corner below
// the map, shown only with members; else into the left column (where, lowest in a bottom column,
// it keeps above the bottom row), whenever it is switched on.
#pragma once

#include <optional>

#include "client/layout/main_window_layout.h"

inline std::optional<layout_request> group_display_layout(bool in_scrollback, int style, bool has_members, int height) {
  if (in_scrollback) {
    return layout_request{.slot = layout_slot::output_corner, .height = height, .shown = style != 0 && has_members};
  }
  if (style == 0) return std::nullopt;
  return layout_request{.slot = layout_slot::left_column, .height = height, .above_bottom_row = true};
}
