#include "client/widgets/fkey_buttons/fkey_buttons_part.h"

#include "client/widgets/fkey_buttons/fkey_buttons_window.h"
#include "client/widgets/panel_part.h"

std::unique_ptr<main_window_part> make_fkey_buttons_part() {
  return std::make_unique<panel_part<krel_fkey_manager, &layout_parts::fkey_panel, &layout_result::fkey_panel>>(
      fkey_buttons_config_keys());
}
