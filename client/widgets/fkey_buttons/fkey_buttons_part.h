// The function-key row as a part of the main window.
#pragma once

#include <memory>

#include "client/dispatch/config_words.h"
#include "client/widgets/fkey_buttons/fkey_buttons_keys.h"
#include "client/widgets/main_window_part.h"

std::unique_ptr<main_window_part> make_fkey_buttons_part();

// "fkey_buttons enable|disable" from the server: the row's switch.
inline event_hub::subscription serve_fkey_buttons_word(event_hub& events, TConfig& config) {
  return events.serve_command_word(
      "fkey_buttons", switch_word(config, fkey_buttons_shown_element, "parse_cmd_fkey_buttons"));
}
