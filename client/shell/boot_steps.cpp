#include "client/shell/boot_steps.h"

#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "client/updater/soundpack_updater.h"
#include "client/widget_base/widget_look.h"
#include "core/log.h"
#include "net/tls_context.h"

int boot_load_system_config(krel_client_system_config& system) {
  return system.load_system_config_file("brindlemark.cfg");
}

void boot_select_character_config(TConfig& config) {
  config.setup_default_config(config.system().get_session_name());
}

// The trust file must be in the TLS context before the first connection starts.
void boot_apply_launch_options(const krel_client_system_config& system, tls_client_context& tls) {
  const char* ca_file = system.effective_ca_file();
  if (ca_file && *ca_file) tls.set_ca_file(ca_file);
}

// The buttons start with the theme of the selected character configuration, before the first
// window draws.
void boot_apply_color_themes(const TConfig& config, widget_look& look) {
  look.set_button_theme(config.get_current_theme());
}
std::shared_ptr<krel_updater_stop_signal> boot_start_soundpack_updater(const krel_client_system_config& system) {
  std::shared_ptr<krel_updater_stop_signal> signal =
      start_soundpack_updater(system.config_directory(), system.effective_web_host(), system.effective_web_port());
  if (!signal && debug_level > 0) {
    log_printf("Error in boot_start_soundpack_updater(), the soundpack updater thread did not start.\n");
  }
  return signal;
}
