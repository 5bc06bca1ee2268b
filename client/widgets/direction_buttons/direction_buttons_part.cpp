#include "client/widgets/direction_buttons/direction_buttons_part.h"

#include "client/widgets/direction_buttons/direction_buttons_layout.h"
#include "client/widgets/direction_buttons/direction_buttons_window.h"
#include "client/widgets/panel_part.h"

namespace {

std::optional<layout_request> direction_buttons_wish(const TConfig& config) {
  return direction_buttons_layout(config.get(direction_buttons_shown_element) != 0);
}

}  // namespace

std::unique_ptr<main_window_part> make_direction_buttons_part() {
  return std::make_unique<panel_part<krel_direction_buttons, direction_buttons_wish>>(
      direction_buttons_config_keys(),
      // Preferences: after the colour flash entry; the panels made later put theirs around it (the
      // hint buttons' follows it).
      setting_switch_item{"&Direction Buttons", "Show &Color Flash Events", direction_buttons_shown_element});
}
