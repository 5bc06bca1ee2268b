#include "client/shell/boot_steps.h"

#include "core/log.h"

// Each step reports itself at trace level until its subsystem replaces the body.
namespace {
void trace_step(const char* name) {
  if (debug_level > 2) log_printf("boot - %s: subsystem not built in.\n", name);
}
}  // namespace

int boot_load_system_config() {
  trace_step("load system configuration");
  return 0;
}

int boot_init_tls() {
  trace_step("TLS start-up");
  return 1;
}

void boot_decode_builtin_images() { trace_step("built-in images"); }
void boot_select_character_config() { trace_step("character configuration"); }
void boot_apply_color_themes() { trace_step("colour themes"); }
void boot_start_soundpack_updater() { trace_step("soundpack updater"); }
