/*
 * Builds one process-wide table of main-window hooks and fills it with placeholders on first use.
 * Most placeholders log their hook's name at debug level above 2. send_command logs the text it
 * was given. connection_established answers false. build_main_window_children and pass_held_prompt
 * do nothing.
 */
#include "client/shell/shell_hooks.h"

#include "core/log.h"

namespace {

// Returns a lambda that accepts and ignores any arguments of the types in Args. It keeps only the
// pointer what, so what must outlive the table; each call here passes a string literal.
template <typename... Args>
auto not_yet(const char* what) {
  return [what](Args...) {
    if (debug_level > 2) log_printf("krel_mw - %s: nothing attached yet.\n", what);
  };
}

krel_shell_hooks make_defaults() {
  krel_shell_hooks h;
  h.build_main_window_children = [](krel_mw&) {};
  h.focus_command_line = not_yet<krel_mw&>("focus_command_line");
  h.apply_button_tooltips = not_yet<krel_mw&>("apply_button_tooltips");
  h.start_audio = not_yet<krel_mw&>("start_audio");
  h.release_audio = not_yet<krel_mw&>("release_audio");
  h.create_connection_manager = not_yet<krel_mw&>("create_connection_manager");
  h.start_default_connection = not_yet<krel_mw&>("start_default_connection");
  h.connection_established = [](krel_mw&) { return false; };
  h.send_command = [](krel_mw&, const char* text, bool) {
    if (debug_level > 2) log_printf("krel_mw - send_command '%s': no connection manager yet.\n", text);
  };
  h.show_newbie_quit_dialog = not_yet<krel_mw&>("show_newbie_quit_dialog");
  h.show_logoff_warning_dialog = not_yet<krel_mw&>("show_logoff_warning_dialog");
  h.send_status_report = not_yet<krel_mw&>("send_status_report");
  h.pass_held_prompt = [](krel_mw&) {};
  h.layout_widgets = not_yet<krel_mw&>("layout_widgets");
  h.store_popup_geometry = not_yet<krel_mw&>("store_popup_geometry");
  h.destroy_popups = not_yet<krel_mw&>("destroy_popups");
  return h;
}

}  // namespace

krel_shell_hooks& shell_hooks() {
  // Built once on the first call; C++11 makes that initialisation thread-safe. Subsystems
  // overwrite entries through the returned reference, so a later call sees the replacement.
  static krel_shell_hooks hooks = make_defaults();
  return hooks;
}
