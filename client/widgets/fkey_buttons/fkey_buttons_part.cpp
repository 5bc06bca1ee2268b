#include "client/widgets/fkey_buttons/fkey_buttons_part.h"

#include "client/widgets/fkey_buttons/fkey_buttons_layout.h"
#include "client/widgets/fkey_buttons/fkey_buttons_window.h"
#include "client/widgets/panel_part.h"

namespace {

std::optional<layout_request> fkey_buttons_wish(const TConfig& config) {
  return fkey_buttons_layout(config.get(fkey_buttons_shown_element) != 0);
}

}  // namespace

std::unique_ptr<main_window_part> make_fkey_buttons_part() {
  return std::make_unique<panel_part<krel_fkey_manager, fkey_buttons_wish>>(
      fkey_buttons_config_keys(),
      // Preferences: after the colour flash entry; the panels made later put theirs in between.
      setting_switch_item{"&Function Key Buttons", "Show &Color Flash Events", fkey_buttons_shown_element, '7'});
}
