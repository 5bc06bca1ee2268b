// The hint buttons' setting in the character configuration: whether their row is shown. It
// keeps the place in the character file it always had.
#pragma once

#include <vector>

#include "client/config/config_key_registry.h"

inline constexpr const char* hint_buttons_shown_element = "hint_button_enable";

std::vector<extra_config_key> hint_buttons_config_keys();
