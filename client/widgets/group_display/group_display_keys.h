// The group display's settings in the character configuration: off, in columns (1) or in rows
// (2), and whether the bars show what is missing. They keep the places in the character file they
// always had.
#pragma once

#include <vector>

#include "client/config/config_key_registry.h"

inline constexpr const char* group_style_element = "group_status_display";
inline constexpr const char* group_inverted_bars_element = "group_status_inverted_bars";

std::vector<extra_config_key> group_display_config_keys();
