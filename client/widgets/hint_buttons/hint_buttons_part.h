// The hint button column as a part of the main window.
#pragma once

#include <functional>
#include <memory>

#include "client/dispatch/config_words.h"
#include "client/widgets/hint_buttons/hint_buttons_keys.h"
#include "client/widgets/main_window_part.h"

std::unique_ptr<main_window_part> make_hint_buttons_part();

// "hint_buttons enable|disable|flash" from the server: the panel's switch; flash also flashes
// the buttons.
inline event_hub::subscription serve_hint_buttons_word(event_hub& events, TConfig& config,
                                                       std::function<void()> flash) {
  return events.serve_command_word("hint_buttons", switch_word(config, hint_buttons_shown_element,
                                                               "parse_cmd_hint_buttons", std::move(flash)));
}
