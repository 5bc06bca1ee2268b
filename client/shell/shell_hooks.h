// The main window's calls into the subsystems it drives (widgets, connection, audio, popups,
// configuration). Each subsystem replaces its entries when it lands; an entry whose subsystem is
// not there yet logs the call at debug level 3, so nothing is dropped unseen.
#pragma once

#include <functional>

class krel_mw;

struct krel_shell_hooks {
  std::function<void(krel_mw&)> build_main_window_children;
  std::function<void(krel_mw&)> focus_command_line;
  std::function<void(krel_mw&)> apply_button_tooltips;
  std::function<void(krel_mw&)> start_audio;
  std::function<void(krel_mw&)> release_audio;
  std::function<void(krel_mw&)> create_connection_manager;
  std::function<void(krel_mw&)> start_default_connection;
  std::function<bool(krel_mw&)> connection_established;
  std::function<void(krel_mw&, const char* text, bool echo)> send_command;
  std::function<void(krel_mw&)> show_newbie_quit_dialog;
  std::function<void(krel_mw&)> show_logoff_warning_dialog;
  std::function<void(krel_mw&)> send_status_report;
  std::function<void(krel_mw&)> pass_held_prompt;
  std::function<void(krel_mw&)> layout_widgets;
  std::function<void(krel_mw&)> store_popup_geometry;
  std::function<void(krel_mw&)> destroy_popups;
};

krel_shell_hooks& shell_hooks();
