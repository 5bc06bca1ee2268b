// krel_mw: the one main window, the frame that owns the parts and offers them its services. It
// owns the dispatch router and the small objects that answer for the window (the dispatch's view,
// the command entry's, the text windows' listener, the configuration's observer) and the two
// timers that drive everything not caused directly by a user event: the 20 ms main timer and the
// 5-minute save timer. It has no sizer: the layout pass places every part in pixels.
#pragma once

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>

#include "client/commands/command_interfaces.h"
#include "client/dispatch/dispatch_router.h"
#include "client/display/textctrl_window.h"
#include "client/drawing/window_background.h"
#include "client/input/shortcut_table.h"
#include "client/layout/logo_click.h"
#include "client/shell/exit_dialogs.h"
#include "client/shell/main_window_dispatch.h"
#include "client/shell/main_window_parts.h"
#include "client/shell/main_window_settings.h"
#include "client/shell/main_window_text_listener.h"
#include "client/widgets/main_window_part.h"

class control_commands;
class main_window_command_shell;
struct client_context;
class wxMenuBar;
class wxPaintEvent;
class wxEraseEvent;
class wxMouseEvent;
struct layout_settings;

// The window's look (the context's) reaches every window inside it and every frame it opens.
class krel_mw : public wxFrame, public main_window_services, public widget_look_source {
 public:
  enum { main_timer_id = 113, save_timer_id = 114 };
  static constexpr int main_timer_ms = 20;
  static constexpr int save_timer_ms = 300000;
  static constexpr int shutdown_ticks = 20;

  // context outlives the window.
  // parts: the window's parts, made from the same context (make_main_window_parts).
  krel_mw(client_context& context, main_window_parts parts, const wxString& title, const wxPoint& position,
          const wxSize& size);
  ~krel_mw() override;

  void verify_program_exit();
  // follow_view, reset_colors, two newlines, the text, a newline, refresh_display.
  void show_message_block(const char* text);
  void redraw_background();

  // main_window_services
  wxFrame& frame() override { return *this; }
  dispatch_router& router() override { return router_; }
  TConfig& config() override;
  krel_client_system_config& system_config() override;
  const krel_launch_options& launch_options() override;
  // widget_look_source
  widget_look& look() override;
  void process_command_line(const char* text, int echo) override;
  void process_server_defined_line(const char* text, int echo) override;
  void transfer_focus_main(wxWindow* clicked) override;
  void request_layout() override { layout_pending_ = true; }
  void layout_now() override;
  ::play_state current_play_state() override { return dispatch_.play_state(); }
  krel_main_ansi_display* main_output_window() override;
  void open_url(const char* url) override;
  tavik_window_listener* text_window_listener() override { return &text_listener_; }
  void send_to_server(const char* text) override;
  bool cancel_reconnect() override;
  void offer_named_displays(named_displays* answers) override { dispatch_.offer_named_displays(answers); }
  void offer_channel_tab(channel_tab_keys* answers) override { channel_tab_ = answers; }
  channel_tab_keys* channel_tab() override { return channel_tab_; }
  void offer_channel_message_copy(channel_message_copy* answers) override {
    dispatch_.offer_channel_message_copy(answers);
  }
  bool channel_messages_in_main_output() override { return dispatch_.channel_messages_in_main_output(); }
  void offer_scripts(command_scripts* commands, server_line_hook* lines) override;
  void process_expanded_line(const char* text, int echo) override;
  shortcut_table* shortcuts() override { return &shortcuts_; }

  // The exit: the window closes once the countdown has run (exit dialogs, "//quit", the menu).
  void system_shutdown_handler();

 private:
  void delayed_initialization();
  void OnTimer(wxTimerEvent& event);
  void OnSaveTimer(wxTimerEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnResize(wxSizeEvent& event);
  void OnFocus(wxFocusEvent& event);
  void store_geometry_and_save();
  void run_shutdown_countdown();
  void release_parts();
  void focus_command_line();
  void arrange_for_layout();
  layout_settings current_layout_settings();

  // Menus (menu_handlers.cpp, menu_dialogs.cpp).
  void OnMenu(wxCommandEvent& event);
  void menu_connect();
  void menu_disconnect();
  void menu_save_and_quit();
  void menu_help(int id);
  void open_web_page(int id);
  void save_logfile_dialog();
  void font_dialog(bool button_font);
  void step_text_font(int delta);
  bool is_connected();

  // Background and logo (main_window_background.cpp).
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnMouse(wxMouseEvent& event);
  void open_main_web_page();

  client_context& context_;
  main_window_dispatch dispatch_;
  dispatch_router router_;
  // Before the parts: the command line keeps a pointer to it until its window goes.
  shortcut_table shortcuts_;
  main_window_parts parts_;
  // The configuration's observer: menu marks and parts follow the stored values.
  main_window_settings settings_;
  // After the parts (it answers for the command line), before the text windows that use it.
  main_window_text_listener text_listener_;
  channel_tab_keys* channel_tab_ = nullptr;
  // The command entry's view of the window; it outlives the command entry that holds it.
  std::unique_ptr<main_window_command_shell> command_shell_;
  std::unique_ptr<control_commands> commands_;
  wxTimer main_timer_;
  wxTimer save_timer_;
  int shutdown_countdown_ = 0;
  bool layout_pending_ = false;
  bool focus_to_input_pending_ = false;
  bool constructor_finished_ = false;
  bool parts_released_ = false;
  int client_width_ = -1;
  int client_height_ = -1;
  char pending_url_[1024] = {0};
  bool pending_url_set_ = false;
  wxMenuBar* menu_bar_ = nullptr;
  exit_dialogs dialogs_;
  krel_window_background background_;
  wxBitmap background_carrier_;
  wxBitmap logo_;
  bool background_carrier_stale_ = true;
  logo_click logo_click_{[this] { open_main_web_page(); }};
};
