// The speech settings the installation keeps in "brindlemark.cfg": speech on (1) or off (0, the
// default); whether sending a command cancels what is still queued (1, the default); how many
// lines of one burst are spoken before the rest is only counted (1 .. 1000, default 10).
#pragma once

#include "client/config/system_config.h"

inline constexpr const char* speech_output_setting = "speech_output";
inline constexpr const char* speech_interrupt_setting = "speech_interrupt";
inline constexpr const char* speech_burst_lines_setting = "speech_burst_lines";

inline void register_speech_settings(krel_client_system_config& system) {
  system.register_part_setting(part_system_setting::number(speech_output_setting, 0));
  system.register_part_setting(part_system_setting::number(speech_interrupt_setting, 1));
  system.register_part_setting(part_system_setting::number(speech_burst_lines_setting, 10, 1, 1000));
}
