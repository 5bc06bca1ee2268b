// Where the function keys ask to go: the start of the bottom row, eight buttons wide.
#pragma once

#include <optional>

#include "client/layout/main_window_layout.h"

inline constexpr int fkey_buttons_width = 8 * 46 - 10;

inline std::optional<layout_request> fkey_buttons_layout(bool switched_on) {
  if (!switched_on) return std::nullopt;
  return layout_request{.slot = layout_slot::bottom_row, .width = fkey_buttons_width};
}
