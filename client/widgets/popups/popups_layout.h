// Where the popup buttons ask to go: the rest of the bottom row, while switched on.
#pragma once

#include <optional>

#include "client/layout/main_window_layout.h"

inline std::optional<layout_request> popup_buttons_layout(bool switched_on) {
  if (!switched_on) return std::nullopt;
  return layout_request{.slot = layout_slot::bottom_row, .fill = true};
}
