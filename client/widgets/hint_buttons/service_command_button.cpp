/*
 * A command button that, when clicked, runs its command through the main window's command line
 * unless it is disabled. In either case it hands the keyboard back to the command line and lets
 * the main output follow new text.
 */
#include "client/widgets/hint_buttons/service_command_button.h"

#include "client/display/textctrl_window.h"
#include "core/log.h"

krel_service_command_button::krel_service_command_button(wxWindow* parent, main_window_services& window)
    : krel_command_button(parent), window_(window) {}

void krel_service_command_button::clicked() {
  if (state_ != state_disabled) {
    if (debug_level > 1)
      log_printf("krel_command_button::clicked(), display '%s', cmd '%s'.\n", label().c_str(), command().c_str());
    // Echo 1 shows the command in the scrollback like a typed line.
    window_.process_command_line(command().c_str(), 1);
  }
  after_panel_button_click(window_, this);
}

void after_panel_button_click(main_window_services& window, wxWindow* clicked) {
  window.transfer_focus_main(clicked);
  // Without a main output window only the focus moves.
  if (krel_main_ansi_display* main = window.main_output_window()) main->follow_view();
}
