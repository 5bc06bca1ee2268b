#include "client/connection/main_window_connection.h"

#include "client/config/system_config.h"
#include "client/connection/rpc_receivers.h"
#include "core/log.h"
#include "core/string_buffer.h"

namespace {
// set_ansi_codes(0, 0x37) and (1, 0x33), normal white and bright yellow, as the colour
// interpreter reads them: one code per sequence.
constexpr const char* normal_white = "\x1b[0m\x1b[37m";
constexpr const char* bright_yellow = "\x1b[1m\x1b[33m";
}  // namespace

main_window_connection::main_window_connection(dispatch_router& router)
    : router_(router), bridge_(router), manager_(*this, bridge_) {}

void main_window_connection::connect_rpc_server(int port) { connect_server(2, port); }
void main_window_connection::connect_text_server(int port) { connect_server(1, port); }

void main_window_connection::connect_server(int kind, int port) {
  router_.hint_buttons().reset_all();
  output_display& out = output();
  out.scroll_to_end();
  out.reset_colors();
  out.write_ansi("\n");
  out.write_ansi("\n");
  out.write_ansi("Connecting to server...\n");
  krel_client_system_config& config = krel_system_config();
  const char* host = config.effective_game_host();
  manager_.set_tls_peer_check(host, config.verify_certificates() != 0);
  manager_.set_identity(config.get_uuid());
  int started;
  if (kind == 1) {
    started = manager_.start_ordinary_ssl_connect(host, port > 0 ? port : config.effective_text_port());
  } else {
    started = manager_.start_rpc_connect(host, port > 0 ? port : config.effective_rpc_port());
  }
  if (started == 1) return;
  show_disconnected("Unable to look up address for game server.");
  out.refresh_display();
}

void main_window_connection::disconnect_with_message(const char* message) {
  if (manager_.is_connected()) {
    manager_.close_connection();
  } else {
    show_disconnected(message);
  }
}

void main_window_connection::show_disconnected(const char* message) {
  command_line_sink& command_line = router_.command_line();
  dispatch_window& window = router_.window();
  command_line.select_history("disconnected");
  window.set_play_state(play_state::disconnected);
  command_line.set_pushthrough(0);
  window.set_title("Brindlemark");
  window.update_map_entries();
  router_.fkey_buttons().set_buttons_enabled(0);
  router_.status_bar().reset_status_bar();
  router_.vitals().reset_vitals();
  router_.vitals().repaint();
  router_.group().clear_group();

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

  router_.direction_buttons().show(0);
  router_.hint_buttons().show_disconnected_hints();
  router_.automap().clear_map();
  // The popups go, and with them any diversion of the output into one of them.
  router_.destroy_all_popups();
  // Laid out by the next tick, which then asks for the status report.
  window.request_layout();
}

void main_window_connection::socket_update_start_connection_status(connection_progress status) {
  if (debug_level > 1) {
    log_printf("krel_mw::socket_update_start_connection_status() got status %d.\n", static_cast<int>(status));
  }
  switch (status) {
    case connection_progress::failed:
      if (debug_level > 1) log_printf("connect status failed\n");
      output().write_ansi("Unable to connect to remote server.\n");
      output().write_ansi("Please check your network connection.\n");
      break;
    case connection_progress::connected:
      if (debug_level > 1) log_printf("connect status success\n");
      break;
    case connection_progress::ready:
      if (debug_level > 1) log_printf("connect status auth success\n");
      manager_.send_version_info();
      output().refresh_display();
      router_.command_line().select_history("connected");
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

void main_window_connection::show_latency(int milliseconds) { router_.status_bar().set_ping(milliseconds); }

void main_window_connection::register_rpc_receivers(rpc_socket& socket) { ::register_rpc_receivers(socket, router_); }

void main_window_connection::show_lag() {
  output_display& out = output();
  int observed, observed_average, peer, peer_average;
  if (manager_.is_connected()) {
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
