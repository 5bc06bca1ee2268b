#include "client/shell/boot_steps.h"

#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "client/updater/soundpack_updater.h"
#include "core/log.h"
#include "net/tls_context.h"

namespace {
void trace_step(const char* name) {
  if (debug_level > 2) log_printf("boot - %s: subsystem not built in.\n", name);
}
}  // namespace

int boot_load_system_config() { return krel_system_config().load_system_config_file("brindlemark.cfg"); }

int boot_init_tls() {
  int ok = init_ssl();
  // The trust file may come from the system configuration or the command line; either way it
  // must be in the context before the first connection starts.
  const char* ca_file = krel_system_config().effective_ca_file();
  if (ca_file && *ca_file) tls_set_ca_file(ca_file);
  return ok;
}

void boot_decode_builtin_images() { trace_step("built-in images"); }

void boot_select_character_config() {
  TConfig::instance().setup_default_config(krel_system_config().get_session_name());
}

void boot_apply_launch_options() {
  const char* ca_file = krel_system_config().effective_ca_file();
  if (ca_file && *ca_file) tls_set_ca_file(ca_file);
}

void boot_apply_color_themes() { trace_step("colour themes"); }
void boot_start_soundpack_updater() {
  const krel_client_system_config& config = krel_system_config();
  if (!start_soundpack_updater(config.effective_web_host(), config.effective_web_port()) && debug_level > 0) {
    log_printf("Error in boot_start_soundpack_updater(), the soundpack updater thread did not start.\n");
  }
}
