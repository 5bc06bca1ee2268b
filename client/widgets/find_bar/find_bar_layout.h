// Where the scrollback's find bar asks to go while it is open: directly above the command line.
#pragma once

#include <optional>

#include "client/layout/main_window_layout.h"

inline constexpr int find_bar_height = 26;

inline std::optional<layout_request> find_bar_layout(bool open) {
  if (!open) return std::nullopt;
  return layout_request{.slot = layout_slot::above_command_line, .order = slot_order::first, .height = find_bar_height};
}
