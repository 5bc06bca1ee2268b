// The vitals display's settings in the character configuration: which of its bars are shown
// (the experience bar, the player's health bars, the enemy's bar). They keep the places in the
// character file they always had.
#pragma once

#include <vector>

#include "client/config/config_key_registry.h"

inline constexpr const char* exp_bar_element = "exp_display";
inline constexpr const char* health_bars_element = "hpbar_enable";
inline constexpr const char* enemy_bar_element = "enemy_hpbar_enable";

std::vector<extra_config_key> status_display_config_keys();
