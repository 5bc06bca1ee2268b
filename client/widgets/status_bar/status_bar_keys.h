// The status bar's settings in the character configuration: whether the bar and its sky picture
// are shown while playing. They keep the places in the character file they always had.
#pragma once

#include <vector>

#include "client/config/config_key_registry.h"

inline constexpr const char* status_bar_shown_element = "status_bar";
inline constexpr const char* sky_bar_shown_element = "sky_bar";

std::vector<extra_config_key> status_bar_config_keys();
