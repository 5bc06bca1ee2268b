// The main window's side of the game connection: starting a connection with the user's view of
// it ("Connecting to server...", the failure lines, the disconnected block), the latency report,
// the keepalive warnings, and the command entry's view of the connection. It owns the connection
// manager and reaches the windows only through the dispatch's interfaces.
//
// Each of its own lines is also published as a client_notice_event, for what reads the game
// text without the scrollback (the screen reader's mirror).
//
// It also tries a dropped connection again (reconnect_policy decides when, a timer of the shell's
// timers waits) and keeps the session log: the main output reaches the windows through
// logged_main_output(), which cuts the server's text into lines for the scripts and writes every
// shown text to the log file while one is open.
#pragma once

#include <cstdint>
#include <random>

#include "client/commands/command_interfaces.h"
#include "client/connection/connection_manager.h"
#include "client/connection/dispatch_parser_bridge.h"
#include "client/connection/reconnect_policy.h"
#include "client/connection/server_line_filter.h"
#include "client/connection/session_log.h"
#include "client/connection/session_log_output.h"
#include "client/dispatch/dispatch_router.h"

class krel_client_system_config;
struct krel_timer;

class main_window_connection : public command_connection, public connection_owner {
 public:
  // The system configuration gives the server's address, the identity and the reconnect and
  // session log switches; both outlive the connection.
  // tls_context: the client context connections are made with, which outlives this object.
  main_window_connection(dispatch_router& router, krel_client_system_config& system, SSL_CTX* tls_context);
  ~main_window_connection() override;

  // command_connection
  bool is_connected() override { return manager_.is_connected(); }
  void send(const char* text) override { manager_.send_command(text); }
  void connect_rpc_server(int port) override;
  void connect_text_server(int port) override;
  void disconnect_with_message(const char* message) override;
  void disconnect_by_user(const char* message) override;
  void program_leaving() override;
  void show_lag() override;

  // connection_owner
  void socket_update_start_connection_status(connection_progress status) override;
  void show_network_lag_warning() override;
  void show_latency(int milliseconds) override;
  void register_rpc_receivers(rpc_socket& socket) override;
  void attempt_failed(const char* reason) override;

  void show_disconnected(const char* message);
  connection_manager& manager() { return manager_; }

  // The main output as everything else should write to it: the window given here, with the
  // session log and the scripts' line filter in front of it. Null clears it (the window is going).
  void set_main_output_window(output_display* window) { logged_output_.set_inner(window); }
  output_display& logged_main_output() { return lines_; }
  // What judges each line of the server's text before it is shown and logged; null for none.
  void set_server_line_hook(server_line_hook* hook) { lines_.set_hook(hook); }

  // The "session_log" switch changed: a log starts at once for a running connection, or stops.
  void session_log_setting_changed();

  // A reconnect is waiting or an automatic attempt is under way.
  bool reconnect_pending() const { return reconnect_at_ms_ != 0 || auto_attempt_; }
  // Escape in the command line: stops a pending reconnect; false when there was none.
  bool cancel_reconnect();

  // Checks the reconnect deadline; the shell's timers call it once per tick.
  void reconnect_tick();

 private:
  // "Connecting to server..." and the start; kind 1 text, 2 RPC.
  void connect_server(int kind, int port);
  // Starts a connection of that kind without the lines a connect typed by the player shows.
  int start_connection(int kind, int port);
  // The connection has ended (or an attempt failed): the disconnected block, the session log's
  // end, and a reconnect when the policy wants one.
  void connection_ended(const char* message);
  void schedule_reconnect();
  void try_reconnect();
  // Stops the timer and the series; an automatic attempt under way is given up.
  void stop_reconnecting();
  // Back to the plain title once no countdown runs.
  void end_countdown();
  void write_line(const char* text);
  // A new log file for this connection; a failure is told in the main output.
  void open_session_log();
  output_display& output() { return router_.main_output(); }

  dispatch_router& router_;
  krel_client_system_config& system_;
  dispatch_parser_bridge bridge_;
  connection_manager manager_;

  session_log log_;
  session_log_output logged_output_;
  server_line_filter lines_{logged_output_};

  std::mt19937 random_engine_;
  reconnect_policy policy_;
  krel_timer* reconnect_timer_ = nullptr;
  int64_t reconnect_at_ms_ = 0;  // 0 while no reconnect waits
  int countdown_shown_ = -1;     // seconds in the title bar, -1 for none
  int last_kind_ = 2;
  int last_port_ = 0;
  bool auto_attempt_ = false;    // the attempt under way was started by the reconnect timer
  bool user_closing_ = false;    // the player asked for this close
  bool leaving_ = false;         // the program is exiting
  close_cause failure_cause_ = close_cause::dropped;
};
