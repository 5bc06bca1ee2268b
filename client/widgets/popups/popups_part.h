// The popup manager as a part of the main window.
#pragma once

#include <functional>
#include <memory>

#include "client/dispatch/config_words.h"
#include "client/widgets/main_window_part.h"
#include "client/widgets/popups/popups_keys.h"

std::unique_ptr<main_window_part> make_popups_part();

// "popup_buttons enable|disable|flash" from the server: the button row's switch; flash also
// flashes the buttons.
inline event_hub::subscription serve_popup_buttons_word(event_hub& events, TConfig& config,
                                                        std::function<void()> flash) {
  return events.serve_command_word("popup_buttons", switch_word(config, popup_buttons_shown_element,
                                                                "parse_cmd_popup_display", std::move(flash)));
}
