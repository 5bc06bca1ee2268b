// The vitals display as a part of the main window.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "client/dispatch/config_words.h"
#include "client/widgets/main_window_part.h"
#include "client/widgets/status_display/status_display_keys.h"

std::unique_ptr<main_window_part> make_status_display_part();

// The vitals display's two words from the server: "status_bar enable|disable|flash" switches its
// health bars (not the status bar) and flashes its frame; "exp_bar enable|disable" its
// experience bar.
inline void serve_status_display_words(event_hub& events, TConfig& config, std::vector<event_hub::subscription>& into,
                                       std::function<void()> flash) {
  into.push_back(events.serve_command_word(
      "status_bar", switch_word(config, health_bars_element, "parse_cmd_status_bar", std::move(flash))));
  into.push_back(events.serve_command_word(
      "exp_bar", switch_word(config, exp_bar_element, "parse_cmd_exp_bar")));
}
