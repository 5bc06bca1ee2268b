// The dictionary the command line's spell checking uses ("en_US", "de_DE", ...), kept by the
// installation in "brindlemark.cfg"; a language chosen from the command line's menu replaces it.
#pragma once

#include "client/config/system_config.h"

inline constexpr const char* spell_check_language_setting = "spell_check_language";

inline void register_spell_check_settings(krel_client_system_config& system) {
  system.register_part_setting(part_system_setting::text(spell_check_language_setting, "en_US"));
}
