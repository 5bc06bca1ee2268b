// The direction buttons as a part of the main window.
#pragma once

#include <memory>

#include "client/dispatch/config_words.h"
#include "client/widgets/direction_buttons/direction_buttons_keys.h"
#include "client/widgets/main_window_part.h"

std::unique_ptr<main_window_part> make_direction_buttons_part();

// "direction_buttons enable|disable" from the server: the buttons' switch.
inline event_hub::subscription serve_direction_buttons_word(event_hub& events, TConfig& config) {
  return events.serve_command_word("direction_buttons", switch_word(config, direction_buttons_shown_element,
                                                                    "parse_cmd_direction_buttons"));
}
