// The function-key buttons' setting in the character configuration: whether their row is shown.
// It keeps the place in the character file it always had.
#pragma once

#include <vector>

#include "client/config/config_key_registry.h"

inline constexpr const char* fkey_buttons_shown_element = "fkey_button_display";

std::vector<extra_config_key> fkey_buttons_config_keys();
