// A command button that reaches the rest of the client through the main window's services: its
// click sends the command through the command entry exactly as a typed line (or, when the server
// defined the command, through the server-defined entry, which never runs client commands), then
// gives the keyboard back to the command line and lets the main scrollback follow new text again.
#pragma once

#include "client/widget_base/image_buttons.h"
#include "client/widgets/main_window_part.h"

class krel_service_command_button : public krel_command_button, private command_button_target {
 public:
  krel_service_command_button(wxWindow* parent, main_window_services& window);
  void set_server_defined(bool server_defined) { server_defined_ = server_defined; }
  bool server_defined() const { return server_defined_; }

 private:
  void run_button_command(const char* command) override;
  void button_clicked(wxWindow* button) override;

  main_window_services& window_;
  bool server_defined_ = false;
};

// What every panel button does after its click: focus to the command line, scrollback follows.
void after_panel_button_click(main_window_services& window, wxWindow* clicked);
