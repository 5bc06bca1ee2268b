#include "client/widgets/direction_buttons/direction_buttons_part.h"

#include "client/widgets/direction_buttons/direction_buttons_window.h"
#include "client/widgets/panel_part.h"

std::unique_ptr<main_window_part> make_direction_buttons_part() {
  return std::make_unique<panel_part<krel_direction_buttons, &layout_parts::direction_panel, &layout_result::direction_panel>>(
      direction_buttons_config_keys());
}
