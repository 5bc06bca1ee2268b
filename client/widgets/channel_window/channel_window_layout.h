// Where the channel window asks to go: the top of the scrollback's area, percent of its height,
// while switched on and playing.
#pragma once

#include <optional>

#include "client/layout/main_window_layout.h"

inline std::optional<layout_request> channel_window_layout(bool switched_on, bool playing, int percent) {
  if (!switched_on || !playing) return std::nullopt;
  return layout_request{.slot = layout_slot::top_of_output, .percent = percent};
}
