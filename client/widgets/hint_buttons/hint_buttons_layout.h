// Where the hint buttons ask to go: the rest of the right column, while switched on.
#pragma once

#include <optional>

#include "client/layout/main_window_layout.h"

inline std::optional<layout_request> hint_buttons_layout(bool switched_on) {
  if (!switched_on) return std::nullopt;
  return layout_request{.slot = layout_slot::right_column, .fill = true};
}
