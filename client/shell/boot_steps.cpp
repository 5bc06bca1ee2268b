#include "client/shell/boot_steps.h"

#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "client/updater/soundpack_updater.h"
#include "client/widget_base/button_themes.h"
#include "core/log.h"
#include "net/tls_context.h"

int boot_load_system_config() { return krel_system_config().load_system_config_file("brindlemark.cfg"); }

int boot_init_tls() {
  int ok = init_ssl();
  // The trust file may come from the system configuration or the command line; either way it
  // must be in the context before the first connection starts.
  const char* ca_file = krel_system_config().effective_ca_file();
  if (ca_file && *ca_file) tls_set_ca_file(ca_file);
  return ok;
}

void boot_select_character_config(TConfig& config) {
  config.setup_default_config(krel_system_config().get_session_name());
}

void boot_apply_launch_options() {
  const char* ca_file = krel_system_config().effective_ca_file();
  if (ca_file && *ca_file) tls_set_ca_file(ca_file);
}

// The buttons start with the theme of the selected character configuration, before the first
// window draws.
void boot_apply_color_themes(const TConfig& config) {
  set_button_theme_color(config.get_current_theme());
}
void boot_start_soundpack_updater() {
  const krel_client_system_config& config = krel_system_config();
  if (!start_soundpack_updater(config.effective_web_host(), config.effective_web_port()) && debug_level > 0) {
    log_printf("Error in boot_start_soundpack_updater(), the soundpack updater thread did not start.\n");
  }
}
