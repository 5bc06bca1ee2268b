/*
 * Ties the main window to its connection manager. It starts connects from the configured host and
 * ports, and shows the connecting, disconnected and lag texts both in the output and as events.
 * Every close reaches connection_ended, which picks a cause (a failure's text, the user's own
 * close, or quitting) and asks the reconnect policy whether to try again. If so, it arms a
 * repeating timer whose ticks count down to the next attempt. auto_attempt_ marks a connect made
 * by that timer, so its failure texts stay quiet and its success prints "Reconnected.". The
 * session log is opened once a connection is ready and closed at every end.
 */
#include "client/connection/main_window_connection.h"

#include <ctime>

#include "client/config/system_config.h"
#include "client/connection/rpc_receivers.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/timers.h"

namespace {
// set_ansi_codes(0, 0x37) and (1, 0x33), normal white and bright yellow, as the colour
// interpreter reads them: one code per sequence.
constexpr const char* normal_white = "\x1b[0m\x1b[37m";
constexpr const char* bright_yellow = "\x1b[1m\x1b[33m";

// The timer's user_data is the connection object, set in schedule_reconnect.
void reconnect_timer_fired(void* user_data, krel_timer*) {
  static_cast<main_window_connection*>(user_data)->reconnect_tick();
}

}  // namespace

// The engine is seeded once from random_device, and the policy draws its random numbers in [0, 1)
// from it on each call.
main_window_connection::main_window_connection(dispatch_router& router, krel_client_system_config& system,
                                               SSL_CTX* tls_context)
    : router_(router),
      system_(system),
      bridge_(router, &lines_),
      manager_(*this, bridge_, tls_context),
      logged_output_(nullptr, log_),
      random_engine_(std::random_device{}()),
      policy_([this] { return std::uniform_real_distribution<double>(0.0, 1.0)(random_engine_); }) {}

main_window_connection::~main_window_connection() {
  // A reconnect timer still armed is freed so it can never call back into this object.
  if (reconnect_timer_) timer_free(reconnect_timer_);
  log_.close();
}

// The kinds are the manager's: 1 for the TLS text connection, 2 for RPC.
void main_window_connection::connect_rpc_server(int port) { connect_server(2, port); }
void main_window_connection::connect_text_server(int port) { connect_server(1, port); }

// The notice goes out as an event and also into the output, on a line of its own after a colour
// reset to normal white.
void main_window_connection::write_line(const char* text) {
  router_.events().publish(client_notice_event{text});
  output_display& out = output();
  out.scroll_to_end();
  out.write_ansi(normal_white);
  out.write_ansi("\n");
  out.write_ansi(text);
  out.write_ansi("\n");
  out.refresh_display();
}

void main_window_connection::connect_server(int kind, int port) {
  // A connect of the player's own replaces any reconnect that was waiting.
  stop_reconnecting();
  router_.events().publish(hints_cleared_event{});
  output_display& out = output();
  out.scroll_to_end();
  out.reset_colors();
  out.write_ansi("\n");
  out.write_ansi("\n");
  out.write_ansi("Connecting to server...\n");
  router_.events().publish(client_notice_event{"Connecting to server..."});
  // Any failed start, not just a lookup, shows the disconnected block with the lookup text.
  if (start_connection(kind, port) == 1) return;
  show_disconnected("Unable to look up address for game server.");
  out.refresh_display();
}

int main_window_connection::start_connection(int kind, int port) {
  // Kind and port are kept for the automatic reconnect. user_closing_ and failure_cause_ are reset
  // so a previous attempt's cause cannot carry over. A port of 0 or less selects the configured
  // port.
  last_kind_ = kind;
  last_port_ = port;
  user_closing_ = false;
  failure_cause_ = close_cause::dropped;
  krel_client_system_config& config = system_;
  const char* host = config.effective_game_host();
  // The name the TLS certificate must carry is the same host that is connected to.
  manager_.set_tls_peer_check(host, config.verify_certificates() != 0);
  manager_.set_identity(config.get_uuid());
  if (kind == 1) return manager_.start_ordinary_ssl_connect(host, port > 0 ? port : config.effective_text_port());
  return manager_.start_rpc_connect(host, port > 0 ? port : config.effective_rpc_port());
}

void main_window_connection::disconnect_with_message(const char* message) {
  if (manager_.is_connected()) {
    // The socket's close comes back here once it is no longer connected.
    manager_.close_connection();
  } else {
    // With nothing connected there is no socket close to wait for, so the end is handled here at
    // once.
    connection_ended(message);
  }
}

void main_window_connection::disconnect_by_user(const char* message) {
  // Read before stop_reconnecting clears it, so the cancellation line can still be printed below.
  bool was_pending = reconnect_pending();
  stop_reconnecting();
  if (manager_.is_connected()) {
    // The close reaches connection_ended inside close_connection, so user_closing_ is true only
    // for that span and the cause becomes user_asked.
    user_closing_ = true;
    manager_.close_connection();
    user_closing_ = false;
    return;
  }
  show_disconnected(message);
  if (was_pending) write_line("Automatic reconnect cancelled.");
}

void main_window_connection::program_leaving() {
  // From here on every close counts as quit, and no reconnect is left pending.
  leaving_ = true;
  stop_reconnecting();
}

void main_window_connection::attempt_failed(const char* reason) {
  // The channel's own text comes first; the generic failure that follows it must not hide it.
  close_cause cause = classify_attempt_failure(reason);
  // Only a specific cause replaces the stored one; a dropped classification never erases an
  // earlier, more specific cause.
  if (cause != close_cause::dropped) failure_cause_ = cause;
}

void main_window_connection::connection_ended(const char* message) {
  // Precedence: quitting over the user's own close over the attempt's failure cause.
  close_cause cause = failure_cause_;
  if (user_closing_) cause = close_cause::user_asked;
  if (leaving_) cause = close_cause::quit;
  play_state state = router_.window().play_state();
  bool in_game = state == play_state::playing || state == play_state::creating_character;
  krel_client_system_config& config = system_;
  // The auto-reconnect setting is re-read on every close, so a change takes effect at the next
  // close.
  policy_.set_enabled(config.get_auto_reconnect() != 0);
  bool was_auto = auto_attempt_;
  auto_attempt_ = false;
  // Both flags are reset before the policy is asked, so the next attempt starts clean.
  failure_cause_ = close_cause::dropped;
  bool again = policy_.connection_closed(cause, in_game);
  // A failed attempt of a running series adds only its retry line; the block was shown at the drop.
  if (!(was_auto && again)) show_disconnected(message);
  log_.close();
  if (again) {
    schedule_reconnect();
  } else if (was_auto) {
    // The stop message names the server's refusal or its failed verification; any other cause gets
    // the plain text.
    write_line(cause == close_cause::rejected        ? "Automatic reconnect stopped: the server refused this client."
               : cause == close_cause::verify_failed ? "Automatic reconnect stopped: the server failed its verification."
                                                     : "Automatic reconnect stopped.");
  }
}

void main_window_connection::schedule_reconnect() {
  // The seconds are rounded up: a delay of 1500 ms prints "2 seconds", and 1000 ms prints "1
  // second".
  int delay = policy_.next_delay_ms();
  reconnect_at_ms_ = now_ms() + delay;
  if (!reconnect_timer_) reconnect_timer_ = timer_create();
  reconnect_timer_->callback = &reconnect_timer_fired;
  reconnect_timer_->user_data = this;
  // One check per tick of the main timer; the deadline itself is kept in the program clock.
  if (reconnect_timer_->idle) timer_start_repeating(reconnect_timer_, 20);
  int seconds = (delay + 999) / 1000;
  krel_string_buffer text;
  text.appendf("Reconnecting in %d second%s... (type 'connect' to try now, Escape or '//disconnect' to stop)",
               seconds, seconds == 1 ? "" : "s");
  write_line(text.text());
  if (debug_level > 1) log_printf("main_window_connection - reconnect attempt %d in %d ms.\n", policy_.attempts(), delay);
}

void main_window_connection::reconnect_tick() {
  // 0 means no reconnect is scheduled, so stray ticks do nothing.
  if (reconnect_at_ms_ == 0) return;
  const int64_t left = reconnect_at_ms_ - now_ms();
  if (left <= 0) {
    try_reconnect();
    return;
  }
  // The countdown stays in sight in the title bar, whatever the scrollback shows.
  const int seconds = int((left + 999) / 1000);
  if (seconds != countdown_shown_) {
    countdown_shown_ = seconds;
    krel_string_buffer title;
    title.appendf("Brindlemark - Reconnecting in %d s", seconds);
    router_.window().set_title(title.text());
  }
}

void main_window_connection::end_countdown() {
  // -1 means no countdown is shown; ending it restores the plain title once.
  if (countdown_shown_ < 0) return;
  countdown_shown_ = -1;
  router_.window().set_title("Brindlemark");
}

void main_window_connection::try_reconnect() {
  // Cleared first so that any later tick of the freed timer finds nothing scheduled.
  reconnect_at_ms_ = 0;
  end_countdown();
  // The timer has no stop: a freed timer leaves the schedule at its next run.
  if (reconnect_timer_) {
    timer_free(reconnect_timer_);
    reconnect_timer_ = nullptr;
  }
  if (manager_.has_attempt()) return;  // something else connected meanwhile
  auto_attempt_ = true;
  if (debug_level > 1) log_printf("main_window_connection - reconnect attempt %d starting.\n", policy_.attempts());
  krel_string_buffer text;
  text.appendf("Reconnecting to server (attempt %d)...", policy_.attempts());
  write_line(text.text());
  // A start failure may already have reached connection_ended, which clears auto_attempt_; the
  // check keeps that end from being handled twice.
  if (start_connection(last_kind_, last_port_) != 1 && auto_attempt_) {
    connection_ended("Unable to look up address for game server.");
  }
}

void main_window_connection::stop_reconnecting() {
  // Clears the deadline, countdown and timer; an automatic attempt still in progress is abandoned
  // without telling the owner, so no disconnected block appears.
  policy_.cancel();
  reconnect_at_ms_ = 0;
  end_countdown();
  if (reconnect_timer_) {
    timer_free(reconnect_timer_);
    reconnect_timer_ = nullptr;
  }
  if (auto_attempt_) {
    auto_attempt_ = false;
    manager_.abandon_attempt();
  }
}

bool main_window_connection::cancel_reconnect() {
  // Returns false and prints nothing when no reconnect is waiting.
  if (!reconnect_pending()) return false;
  stop_reconnecting();
  if (debug_level > 1) log_printf("main_window_connection - automatic reconnect cancelled.\n");
  write_line("Automatic reconnect cancelled. To log in again, type 'connect'.");
  return true;
}

void main_window_connection::session_log_setting_changed() {
  // Turning the setting off closes the log at once; turning it on opens one only while connected.
  if (!system_.get_session_log()) {
    log_.close();
  } else if (!log_.is_open() && manager_.is_connected()) {
    open_session_log();
  }
}

void main_window_connection::open_session_log() {
  // The log is opened in the configuration directory with the current time in seconds; a true
  // result means it opened.
  if (log_.open(system_.config_directory(), static_cast<int64_t>(std::time(nullptr)))) return;
  // The player chose to keep a log: a missing one is said, not just traced.
  write_line("The session log could not be created in the configuration folder's logs folder.");
}

void main_window_connection::show_disconnected(const char* message) {
  dispatch_window& window = router_.window();
  router_.events().publish(input_history_event{"disconnected"});
  window.set_play_state(play_state::disconnected);
  router_.events().publish(pushthrough_event{0});
  window.set_title("Brindlemark");
  router_.events().publish(function_keys_enabled_event{0});
  router_.events().publish(disconnected_event{});
  router_.events().publish(group_cleared_event{});

  // A null message is shown as "(null)", both in the notice event and in the output.
  router_.events().publish(client_notice_event{message ? message : "(null)"});
  router_.events().publish(client_notice_event{"To log in again, type 'connect' or use the File / Connect menu option."});
  output_display& out = output();
  out.write_ansi(normal_white);
  out.write_ansi("\n");
  out.write_ansi("\n");
  out.write_ansi(message ? message : "(null)");
  out.write_ansi("\n");
  out.write_ansi("\n");
  out.write_ansi("To log in again, type '");
  out.write_ansi(bright_yellow);
  out.write_ansi("connect");
  out.write_ansi(normal_white);
  out.write_ansi("' or use the ");
  out.write_ansi(bright_yellow);
  out.write_ansi("File / Connect");
  out.write_ansi(normal_white);
  out.write_ansi(" menu option.\n");
  out.write_ansi("\n");
  out.refresh_display();

  router_.events().publish(exits_shown_event{0});
  router_.events().publish(disconnected_hints_event{});
  router_.events().publish(map_cleared_event{});
  // The server's windows go, and with them any diversion of the output into one of them.
  router_.close_popup_windows();
  // Laid out by the next tick, which then asks for the status report.
  window.request_layout();
}

void main_window_connection::socket_update_start_connection_status(connection_progress status) {
  if (debug_level > 1) {
    log_printf("krel_mw::socket_update_start_connection_status() got status %d.\n", static_cast<int>(status));
  }
  // The failed status is followed by the close, which reaches connection_ended and decides on
  // reconnecting.
  switch (status) {
    case connection_progress::failed:
      if (debug_level > 1) log_printf("connect status failed\n");
      // An automatic attempt says only that it will try again (or why it stops).
      if (auto_attempt_) break;
      output().write_ansi("Unable to connect to remote server.\n");
      output().write_ansi("Please check your network connection.\n");
      router_.events().publish(client_notice_event{"Unable to connect to remote server."});
      router_.events().publish(client_notice_event{"Please check your network connection."});
      break;
    case connection_progress::connected:
      if (debug_level > 1) log_printf("connect status success\n");
      break;
    case connection_progress::ready:
      if (debug_level > 1) log_printf("connect status auth success\n");
      // Ready is where the policy learns of the success, the session log opens if wanted, and the
      // client announces itself with send_version_info.
      policy_.authenticated();
      if (system_.get_session_log() && !log_.is_open()) open_session_log();
      if (auto_attempt_) {
        auto_attempt_ = false;
        write_line("Reconnected.");
      }
      manager_.send_version_info();
      output().refresh_display();
      router_.events().publish(input_history_event{"connected"});
      break;
  }
}

void main_window_connection::show_network_lag_warning() {
  output_display& out = output();
  out.scroll_to_end();
  out.reset_colors();
  out.write_ansi("\n");
  out.write_ansi("\n");
  out.write_ansi("Warning - network lag, unable contact server.  Retrying.");
  out.write_ansi("\n");
  out.refresh_display();
}

void main_window_connection::show_latency(int milliseconds) { router_.events().publish(ping_event{milliseconds}); }

void main_window_connection::register_rpc_receivers(rpc_socket& socket) { ::register_rpc_receivers(socket, router_); }

void main_window_connection::show_lag() {
  output_display& out = output();
  int observed, observed_average, peer, peer_average;
  if (manager_.is_connected()) {
    // A result of 1 means latency data exists; the fields are padded to width 7 so the two lines
    // line up in columns.
    if (manager_.get_latency(&observed, &observed_average, &peer, &peer_average) == 1) {
      krel_string_buffer text;
      text.appendf("Observed latency: %7d ms     Recent average: %7d ms\n", observed, observed_average);
      text.appendf("Peer latency:     %7d ms     Recent average: %7d ms\n", peer, peer_average);
      out.write_ansi("\n");
      out.write_ansi(text.text());
    } else {
      out.write_ansi("\n");
      out.write_ansi("Sorry, connection latency data not yet available.\n");
    }
  } else {
    out.write_ansi("\n");
    out.write_ansi("Sorry, you're not connected to any server.\n");
  }
  out.refresh_display();
}
