#include "client/shell/main_window.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "client/config/tconfig.h"
#include "client/shell/shell_hooks.h"
#include "core/files.h"
#include "core/log.h"
#include "core/timers.h"
#include "core/text_utils.h"
#include "net/main_loop.h"

krel_mw* main_window = nullptr;
bool constructor_finished = false;
bool focus_to_input_pending = false;

namespace {

char pending_url[1024];
bool pending_url_set = false;

}  // namespace

krel_mw::krel_mw(const wxString& title, const wxPoint& position, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, position, size),
      main_timer_(this, main_timer_id),
      save_timer_(this, save_timer_id) {
  main_window = this;
  Bind(wxEVT_TIMER, &krel_mw::OnTimer, this, main_timer_id);
  Bind(wxEVT_TIMER, &krel_mw::OnSaveTimer, this, save_timer_id);
  Bind(wxEVT_CLOSE_WINDOW, &krel_mw::OnClose, this);
  shell_hooks().build_main_window_children(*this);
  delayed_initialization();
}

krel_mw::~krel_mw() {
  main_timer_.Stop();
  save_timer_.Stop();
  if (main_window == this) main_window = nullptr;
}

void krel_mw::delayed_initialization() {
  shell_hooks().focus_command_line(*this);
  shell_hooks().apply_button_tooltips(*this);
  constructor_finished = true;
  main_timer_.Start(main_timer_ms, wxTIMER_CONTINUOUS);
  save_timer_.Start(save_timer_ms, wxTIMER_CONTINUOUS);
  shell_hooks().start_audio(*this);
  shell_hooks().create_connection_manager(*this);
  shell_hooks().start_default_connection(*this);
}

void krel_mw::system_shutdown_handler() {
  if (debug_level > 1) log_printf("krel_mw system_shutdown_handler.\n");
  shutdown_countdown = shutdown_ticks;
}

void krel_mw::open_url(const char* url) {
  safe_strcpy(pending_url, url ? url : "", sizeof pending_url);
  if (debug_level > 1) log_printf("open_url() - '%s'.\n", pending_url);
  pending_url_set = true;
}

void krel_mw::verify_program_exit() {
  if (debug_level > 1) log_printf("krel_mw::verify_program_exit()\n");
  if (shell_hooks().connection_established(*this)) {
    if (play_state == 1) {
      if (debug_level > 1) log_printf("krel_mw::verify_program_exit() - raising dialog for newbie create mode\n");
      shell_hooks().show_newbie_quit_dialog(*this);
      return;
    }
    if (play_state == 2) {
      shell_hooks().send_command(*this, "quit -check", false);
      shell_hooks().show_logoff_warning_dialog(*this);
      return;
    }
  }
  system_shutdown_handler();
}

void krel_mw::store_layout_and_save() {
  shell_hooks().store_popup_geometry(*this);
  TConfig::instance().save_character_config_file();
}

void krel_mw::OnSaveTimer(wxTimerEvent&) { store_layout_and_save(); }

void krel_mw::OnTimer(wxTimerEvent&) {
  if (!constructor_finished) {
    if (debug_level > 1) log_printf("krel_mw::OnTimer() - constructor not finished?\n");
    return;
  }
  if (focus_to_input_pending) {
    shell_hooks().focus_command_line(*this);
    focus_to_input_pending = false;
  }
  main_loop_iteration();
  timers_run(20);
  if (play_state == 2 && status_report_pending) shell_hooks().send_status_report(*this);
  if (pending_url_set) {
    pending_url_set = false;
    krel_http_fork(pending_url);
  }
  shell_hooks().pass_held_prompt(*this);
  if (layout_pending) {
    shell_hooks().layout_widgets(*this);
    Refresh();
    layout_pending = false;
    status_report_pending = true;
  }
  run_shutdown_countdown();
}

void krel_mw::run_shutdown_countdown() {
  if (shutdown_countdown > 0) {
    if (debug_level > 1) log_printf("krel_mw::shutdown flag %d.\n", shutdown_countdown);
    int before = shutdown_countdown--;
    if (before == 1) {
      if (debug_level > 1) log_printf("krel_mw::shutdown - exit forced.\n");
      std::fflush(nullptr);
      _exit(0);
    }
  }
  if (shutdown_countdown == 1) {
    if (debug_level > 1) log_printf("krel_mw::shutdown - requested exit\n");
    shell_hooks().release_audio(*this);
    shell_hooks().store_popup_geometry(*this);
    shell_hooks().destroy_popups(*this);
    TConfig::instance().save_character_config_file();
    Destroy();
  }
}

void krel_mw::OnClose(wxCloseEvent& event) {
  if (debug_level > 1) log_printf("krel_mw::OnClose\n");
  if (shutdown_countdown != 1 && event.CanVeto()) {
    event.Veto();
    verify_program_exit();
    return;
  }
  if (debug_level > 1) log_printf("krel_mw::OnClose() final\n");
  shell_hooks().store_popup_geometry(*this);
  shell_hooks().destroy_popups(*this);
  TConfig::instance().save_character_config_file();
  std::fflush(nullptr);
  Destroy();
}
