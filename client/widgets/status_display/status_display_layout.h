// Where the status display asks to go: above the command line, outermost of the strips there,
// one row for the health bars or the experience bar, two when the enemy's bar shows beside the
// health bars. With nothing to draw it asks for nothing and stays where it was.
#pragma once

#include <optional>

#include "client/layout/main_window_layout.h"

inline constexpr int status_display_row_height = 21;

inline std::optional<layout_request> status_display_layout(bool enemy_bar, bool health_bars, bool exp_bar) {
  int rows = 0;
  if (enemy_bar) rows = health_bars ? 2 : 1;
  else if (health_bars || exp_bar) rows = 1;
  if (rows == 0) return std::nullopt;
  return layout_request{.slot = layout_slot::above_command_line,
                        .order = slot_order::last,
                        .height = rows * status_display_row_height};
}
