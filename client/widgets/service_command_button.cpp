/*
 * Sends a panel button's command as a typed or server-defined line, then gives focus back to the
 * command line and lets the main scrollback follow new text.
 */
#include "client/widgets/service_command_button.h"

#include "client/display/textctrl_window.h"

krel_service_command_button::krel_service_command_button(wxWindow* parent, main_window_services& window)
    : krel_command_button(parent), window_(window) {
  // The button is its own command target, so its commands and clicks come to the overrides below.
  set_target(this);
}

void krel_service_command_button::run_button_command(const char* command) {
  if (server_defined_) {
    window_.process_server_defined_line(command, 1);
  } else {
    window_.process_command_line(command, 1);
  }
}

void krel_service_command_button::button_clicked(wxWindow* button) { after_panel_button_click(window_, button); }

void after_panel_button_click(main_window_services& window, wxWindow* clicked) {
  window.transfer_focus_main(clicked);
  if (krel_main_ansi_display* main = window.main_output_window()) main->follow_view();
}
