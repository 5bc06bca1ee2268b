#include "client/widgets/direction_buttons/direction_buttons_model.h"

const std::array<direction_button_spec, direction_button_count>& direction_button_table() {
  static const std::array<direction_button_spec, direction_button_count> table{{
      {"Down", "down", 0, 0, 48, 31, 0x200},
      {"Up", "up", 49, 0, 48, 31, 0x100},
      {"NW", "nwest", 0, 33, 31, 31, 0x80},
      {"N", "north", 33, 33, 31, 31, 0x01},
      {"NE", "neast", 66, 33, 31, 31, 0x02},
      {"W", "west", 0, 66, 31, 31, 0x40},
      {"Out", "out", 33, 66, 31, 31, 0},
      {"E", "east", 66, 66, 31, 31, 0x04},
      {"SW", "swest", 0, 99, 31, 31, 0x20},
      {"S", "south", 33, 99, 31, 31, 0x10},
      {"SE", "seast", 66, 99, 31, 31, 0x08},
  }};
  return table;
}

bool direction_button_lit(const direction_button_spec& button, int exits) {
  return button.exit_bit == 0 || (exits & button.exit_bit) != 0;
}
