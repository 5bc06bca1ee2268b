/*
 * Builds the main frame and its parts, then runs everything from two repeating timers. The main
 * timer pumps the network loop, the client timers and the status report, opens a queued URL, and
 * gives each part its after-loop work and any deferred layout. Last on each tick it advances the
 * shutdown countdown. The save timer periodically stores geometry and the character configuration.
 * A close request is vetoed and answered through the exit dialogs. A shutdown only arms the
 * countdown, which later releases the parts, saves and destroys the frame, and one tick after that
 * forces the process to exit.
 */
#include "client/shell/main_window.h"

#include <unistd.h>

#include <cstdio>

#include "client/commands/control_commands.h"
#include "client/config/tconfig.h"
#include "client/connection/main_window_connection.h"
#include "client/shell/client_context.h"
#include "client/shell/command_line_part.h"
#include "client/shell/connection_part.h"
#include "client/shell/main_output_part.h"
#include "client/shell/main_window_command_shell.h"
#include "client/shell/menu_bar.h"
#include "core/files.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "core/timers.h"
#include "net/main_loop.h"

krel_mw::krel_mw(client_context& context, main_window_parts parts, const wxString& title, const wxPoint& position,
                 const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, position, size),
      context_(context),
      dispatch_(*this, {[this](::play_state state) {
        // Every part hears a play state change from the dispatch.
        for (auto& part : parts_.list) part->play_state_changed(state);
      }}),
      router_(dispatch_, context.config),
      parts_(std::move(parts)),
      settings_(parts_, context.config, context.sound,
                {[this] {
                   // The settings callbacks repaint at once, arrange at once, defer a full layout
                   // to the main timer through layout_pending_, or ask for a status report.
                   redraw_background();
                   Refresh();
                 },
                 [this] { arrange_for_layout(); }, [this] { layout_pending_ = true; },
                 [this] { dispatch_.request_status_report(); }}),
      text_listener_(*this, *parts_.command_line),
      main_timer_(this, main_timer_id),
      save_timer_(this, save_timer_id) {
  // Frame events are bound before any part creates a window.
  SetBackgroundColour(*wxBLACK);
  Bind(wxEVT_TIMER, &krel_mw::OnTimer, this, main_timer_id);
  Bind(wxEVT_TIMER, &krel_mw::OnSaveTimer, this, save_timer_id);
  Bind(wxEVT_CLOSE_WINDOW, &krel_mw::OnClose, this);
  Bind(wxEVT_SIZE, &krel_mw::OnResize, this);
  Bind(wxEVT_SET_FOCUS, &krel_mw::OnFocus, this);
  // The menu bar takes its height from the client area, so it comes before any placement.
  menu_bar_ = build_menu_bar();
  SetMenuBar(menu_bar_);
  // The settings need the menu bar to set its check marks.
  settings_.set_menu_bar(menu_bar_);
  Bind(wxEVT_MENU, &krel_mw::OnMenu, this, menu_id::connect, menu_id::last_entry);
  Bind(wxEVT_PAINT, &krel_mw::OnPaint, this);
  Bind(wxEVT_ERASE_BACKGROUND, &krel_mw::OnEraseBackground, this);
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                    wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION, wxEVT_MOUSEWHEEL, wxEVT_ENTER_WINDOW,
                    wxEVT_LEAVE_WINDOW}) {
    Bind(type, &krel_mw::OnMouse, this);
  }
  // The observer is set before the parts exist, so settings changes made while they are created
  // reach them too.
  config().set_observer(&settings_);

  // Creation, sink registration and event attachment run as three separate passes over the parts.
  for (auto& part : parts_.list) part->create(*this);
  exit_dialog_actions actions;
  actions.process_command_line = [this](const char* text, int echo) { process_command_line(text, echo); };
  actions.system_shutdown_handler = [this] { system_shutdown_handler(); };
  // The dialogs route their commands through this frame's command entry and shutdown.
  dialogs_ = create_exit_dialogs(this, actions);
  for (auto& part : parts_.list) part->register_sinks(router_);
  for (auto& part : parts_.list) part->attach(router_.events());
  // The command entry writes to the main output window and sends through the connection; both
  // parts are always in the list.
  // Through the router, so the session log sees the command echo and the client's own blocks too.
  command_shell_ = std::make_unique<main_window_command_shell>(router_, config(), context_.launch,
                                                               *parts_.command_line,
                                                               [this] { system_shutdown_handler(); });
  // Needs the command line and connection parts created above, so it comes after the creation
  // pass.
  commands_ = std::make_unique<control_commands>(router_.main_output(), *parts_.connection->connection(),
                                                 *command_shell_);
  commands_->set_echo_listener([this](const char* text) { router_.events().publish(command_echo_event{text}); });
  // Full settings are applied only after every part exists and is attached.
  for (auto& part : parts_.list) part->apply_all_settings(config().current());
  settings_.sync_menu_marks();
  arrange_for_layout();
  wxSize client = GetClientSize();
  client_width_ = client.GetWidth();
  client_height_ = client.GetHeight();
  // A first layout runs here, before the timers start, so the window opens already arranged.
  layout_now();
  delayed_initialization();
}

krel_mw::~krel_mw() {
  // The timers stop first so no tick reaches parts that are being released.
  main_timer_.Stop();
  save_timer_.Stop();
  release_parts();
  // No configuration change may reach settings whose parts are released.
  config().set_observer(nullptr);
  // The windows go while the parts that watch them are still here.
  DestroyChildren();
}

void krel_mw::delayed_initialization() {
  focus_command_line();
  constructor_finished_ = true;
  // The timers start only once construction is finished; OnTimer ignores any tick before that.
  main_timer_.Start(main_timer_ms, wxTIMER_CONTINUOUS);
  save_timer_.Start(save_timer_ms, wxTIMER_CONTINUOUS);
  for (auto& part : parts_.list) part->start();
}

// Sound, the server's windows and the connection end before the other windows do; nothing the
// dispatch or the command entry reaches may be a window that is gone.
void krel_mw::release_parts() {
  // Runs once; later calls from the close path, the countdown or the destructor do nothing.
  if (parts_released_) return;
  parts_released_ = true;
  router_.reset_output_target();
  for (auto& part : parts_.list) part->release();
  for (auto& part : parts_.list) part->unregister_sinks(router_);
  for (auto& part : parts_.list) part->detach();
}

void krel_mw::system_shutdown_handler() {
  if (debug_level > 1) log_printf("krel_mw system_shutdown_handler.\n");
  // Only arms the countdown; the exit itself happens on later main timer ticks.
  shutdown_countdown_ = shutdown_ticks;
}

void krel_mw::open_url(const char* url) {
  // A null URL is stored as an empty string, truncated to the buffer; the next main timer tick
  // opens it.
  safe_strcpy(pending_url_, url ? url : "", sizeof pending_url_);
  if (debug_level > 1) log_printf("open_url() - '%s'.\n", pending_url_);
  pending_url_set_ = true;
}

void krel_mw::verify_program_exit() {
  if (debug_level > 1) log_printf("krel_mw::verify_program_exit()\n");
  // Without a connection, or in any other play state, the program shuts down with no question.
  if (parts_.connection->is_connected()) {
    if (dispatch_.play_state() == ::play_state::creating_character) {
      if (debug_level > 1) log_printf("krel_mw::verify_program_exit() - raising dialog for newbie create mode\n");
      dialogs_.newbie_quit->show_centred(*this);
      return;
    }
    if (dispatch_.play_state() == ::play_state::playing) {
      // The check is sent without echo before the logoff dialog is shown.
      process_command_line("quit -check", 0);
      dialogs_.program_exit->show_centred(*this);
      return;
    }
  }
  system_shutdown_handler();
}

void krel_mw::store_geometry_and_save() {
  for (auto& part : parts_.list) part->store_geometry();
  config().save_character_config_file();
}

// Runs on its own timer, independent of the shutdown countdown.
void krel_mw::OnSaveTimer(wxTimerEvent&) { store_geometry_and_save(); }

void krel_mw::OnTimer(wxTimerEvent&) {
  if (!constructor_finished_) {
    if (debug_level > 1) log_printf("krel_mw::OnTimer() - constructor not finished?\n");
    return;
  }
  // A focus request is carried out on the next tick rather than where it was made.
  if (focus_to_input_pending_) {
    focus_command_line();
    focus_to_input_pending_ = false;
  }
  main_loop_iteration();
  timers_run(20);
  router_.send_status_report_if_due();
  // The flag is cleared before the fork, so one request opens one browser call.
  if (pending_url_set_) {
    pending_url_set_ = false;
    krel_http_fork(pending_url_);
  }
  // Between the release and the window's deferred destruction the timer still ticks (the forced
  // exit below counts on it); released parts get no more work.
  if (!parts_released_) {
    for (auto& part : parts_.list) part->after_main_loop();
    if (layout_pending_) layout_now();
  }
  // Runs last, so a tick's other work finishes before any exit.
  run_shutdown_countdown();
}

void krel_mw::run_shutdown_countdown() {
  if (shutdown_countdown_ > 0) {
    if (debug_level > 1) log_printf("krel_mw::shutdown flag %d.\n", shutdown_countdown_);
    // With a countdown of 3: the first tick leaves 2; the second leaves 1 and takes the orderly
    // exit below; the third finds 1 before decrementing and forces the exit.
    int before = shutdown_countdown_--;
    if (before == 1) {
      if (debug_level > 1) log_printf("krel_mw::shutdown - exit forced.\n");
      std::fflush(nullptr);
      _exit(0);
    }
  }
  // Reached on the tick that brings the count down to 1; it saves the geometry and configuration,
  // releases the parts and asks the frame to destroy itself.
  if (shutdown_countdown_ == 1) {
    if (debug_level > 1) log_printf("krel_mw::shutdown - requested exit\n");
    for (auto& part : parts_.list) part->store_geometry();
    release_parts();
    config().save_character_config_file();
    Destroy();
  }
}

void krel_mw::OnClose(wxCloseEvent& event) {
  if (debug_level > 1) log_printf("krel_mw::OnClose\n");
  // Only an armed countdown at 1 or a close that cannot be vetoed passes; any other close is
  // turned into the exit question.
  if (shutdown_countdown_ != 1 && event.CanVeto()) {
    event.Veto();
    verify_program_exit();
    return;
  }
  if (debug_level > 1) log_printf("krel_mw::OnClose() final\n");
  // A forced close saves the same state as the countdown's orderly exit.
  for (auto& part : parts_.list) part->store_geometry();
  release_parts();
  config().save_character_config_file();
  std::fflush(nullptr);
  Destroy();
}
