// Where the direction buttons ask to go: the top of the right column, while switched on.
#pragma once

#include <optional>

#include "client/layout/main_window_layout.h"

inline constexpr int direction_buttons_height = 130;

inline std::optional<layout_request> direction_buttons_layout(bool switched_on) {
  if (!switched_on) return std::nullopt;
  return layout_request{.slot = layout_slot::right_column, .height = direction_buttons_height};
}
