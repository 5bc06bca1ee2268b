// The installation's screen-reader switch in "brindlemark.cfg": the main output is also kept in a
// plain text control a screen reader can read (1) or not (0, the default).
#pragma once

#include "client/config/system_config.h"

inline constexpr const char* screen_reader_setting = "screen_reader_mode";

inline void register_screen_reader_settings(krel_client_system_config& system) {
  system.register_part_setting(part_system_setting::number(screen_reader_setting, 0));
}
