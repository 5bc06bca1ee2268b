// The map's settings in the character configuration: docked into the scrollback in the embedded
// layout or floating, shown at all, and its zoom. They keep the places in the character file they
// always had.
#pragma once

#include <vector>

#include "client/config/config_key_registry.h"

inline constexpr const char* map_docked_element = "automap_docked";
inline constexpr const char* map_shown_element = "automap_display";
inline constexpr const char* map_zoom_element = "automap_size";

std::vector<extra_config_key> automap_config_keys();
