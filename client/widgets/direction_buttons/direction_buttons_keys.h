// The direction buttons' setting in the character configuration: whether they are shown. It
// keeps the place in the character file it always had.
#pragma once

#include <vector>

#include "client/config/config_key_registry.h"

inline constexpr const char* direction_buttons_shown_element = "direction_button_enable";

std::vector<extra_config_key> direction_buttons_config_keys();
