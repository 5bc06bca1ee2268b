// The channel window's settings in the character configuration: whether it is shown, its share of
// the height in percent, and whether channel messages still appear in the main window too. They
// keep the places in the character file they always had.
#pragma once

#include <vector>

#include "client/config/config_key_registry.h"

class character_config;

inline constexpr const char* channel_window_shown_element = "channel_window_enable";
inline constexpr const char* channel_window_height_element = "channel_window_height";
inline constexpr const char* channel_copy_to_main_element = "channel_window_dupe";

std::vector<extra_config_key> channel_window_config_keys();

// Whether a channel message is written into the main output as well: unless the window is shown
// and keeps the messages to itself.
bool channel_messages_in_main_output(const character_config& config);
