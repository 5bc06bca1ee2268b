// Boot steps that belong to other subsystems, in the order the application runs them.
#pragma once

#include <memory>

class TConfig;
class krel_client_system_config;
class krel_updater_stop_signal;
class tls_client_context;
class widget_look;

// Step 3: loads "brindlemark.cfg"; 1 on success.
int boot_load_system_config(krel_client_system_config& system);
// Step 8: selects the character configuration that was current last.
void boot_select_character_config(TConfig& config);
// Step 9, after the arguments are read: settings the command line may override.
// The trust file comes from the system configuration or the command line.
void boot_apply_launch_options(const krel_client_system_config& system, tls_client_context& tls);
// Step 12: applies the button colour theme of the character configuration.
void boot_apply_color_themes(const TConfig& config, widget_look& look);
// Step 14: starts the soundpack updater thread; its stop signal (null when it did not start).
std::shared_ptr<krel_updater_stop_signal> boot_start_soundpack_updater(const krel_client_system_config& system);
