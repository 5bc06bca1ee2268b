/*
 * Holds the direction buttons' fixed table, built once on the first call and returned by
 * reference, and the rule that lights a button for an exit mask.
 */
#include "client/widgets/direction_buttons/direction_buttons_model.h"

const std::array<direction_button_spec, direction_button_count>& direction_button_table() {
  // The grid's last column ends at 66 + 31 = 97 and its last row at 99 + 31 = 130, the panel's
  // size.
  static const std::array<direction_button_spec, direction_button_count> table{{
      {"Down", "down", 0, 0, 48, 31, 0x200, "Down"},
      {"Up", "up", 49, 0, 48, 31, 0x100, "Up"},
      {"NW", "nwest", 0, 33, 31, 31, 0x80, "North-west"},
      {"N", "north", 33, 33, 31, 31, 0x01, "North"},
      {"NE", "neast", 66, 33, 31, 31, 0x02, "North-east"},
      {"W", "west", 0, 66, 31, 31, 0x40, "West"},
      {"Out", "out", 33, 66, 31, 31, 0, "Out"},
      {"E", "east", 66, 66, 31, 31, 0x04, "East"},
      {"SW", "swest", 0, 99, 31, 31, 0x20, "South-west"},
      {"S", "south", 33, 99, 31, 31, 0x10, "South"},
      {"SE", "seast", 66, 99, 31, 31, 0x08, "South-east"},
  }};
  return table;
}

bool direction_button_lit(const direction_button_spec& button, int exits) {
  // Example: mask 0x11 lights N and S, and Out whatever the mask.
  return button.exit_bit == 0 || (exits & button.exit_bit) != 0;
}
