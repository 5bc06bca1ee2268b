// The eleven movement buttons as data: label, command, place in the 97 x 130 panel, the exit bit
// of the server's "dirs" mask that lights each one ("Out" has none and is always lit) and the
// name a screen reader says for it.
#pragma once

#include <array>

struct direction_button_spec {
  const char* label;
  const char* command;
  int x, y, width, height;
  int exit_bit;  // 0: always lit
  const char* spoken;  // the name a screen reader says for the drawn label ("North" for "N")
};

inline constexpr int direction_button_count = 11;
inline constexpr int direction_panel_width = 97;
inline constexpr int direction_panel_height = 130;

const std::array<direction_button_spec, direction_button_count>& direction_button_table();

// Whether the button is lit for this exit mask.
bool direction_button_lit(const direction_button_spec& button, int exits);
