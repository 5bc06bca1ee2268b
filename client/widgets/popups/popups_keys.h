// The popups' setting in the character configuration: whether the row of popup buttons is shown.
// It keeps the place in the character file it always had.
#pragma once

#include <vector>

#include "client/config/config_key_registry.h"

inline constexpr const char* popup_buttons_shown_element = "popup_display";

std::vector<extra_config_key> popups_config_keys();
