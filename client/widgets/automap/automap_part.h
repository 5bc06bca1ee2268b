// The automap as a part of the main window: docked in the left column (layouts 1 and 2), in the
// main output window (layout 0) or floating in the "Brindlemark Map" frame.
#pragma once

#include <functional>
#include <memory>

#include "client/dispatch/config_words.h"
#include "client/widgets/automap/automap_keys.h"
#include "client/widgets/main_window_part.h"

std::unique_ptr<main_window_part> make_automap_part();

// "automap enable|disable|flash" from the server: the map shown or hidden the way the menu does
// it (set_map_display), only when that changes something; flash shows it and flashes its border.
inline event_hub::subscription serve_automap_word(event_hub& events, const TConfig& config,
                                                  std::function<void(int on)> set_map_display,
                                                  std::function<void()> flash) {
  return events.serve_command_word("automap", display_switch_word(config, map_shown_element,
                                                                  "parse_cmd_automap", std::move(set_map_display),
                                                                  std::move(flash)));
}
