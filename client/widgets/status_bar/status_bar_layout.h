// Where the status bar asks to go: a strip right below the command line, while switched on.
#pragma once

#include <optional>

#include "client/layout/main_window_layout.h"

inline constexpr int status_bar_height = 21;

inline std::optional<layout_request> status_bar_layout(bool switched_on) {
  if (!switched_on) return std::nullopt;
  return layout_request{.slot = layout_slot::below_command_line, .height = status_bar_height};
}
