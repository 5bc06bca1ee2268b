/*
 * Stands in for a connection manager that never connects. Each send only logs an error. Each
 * connect request, for either server kind, writes the connecting and failure lines and then ends
 * in show_disconnected. disconnect_with_message ends there too, so both routes close with the same
 * reconnect hint and a display refresh.
 */
#include "client/commands/no_connection_manager.h"

#include "core/log.h"

namespace {
constexpr int default_text_port = 3102;
constexpr int default_rpc_port = 3103;
}  // namespace

void no_connection_manager::send(const char*) {
  // The command itself is never logged: it may be a password typed in hidden mode.
  if (debug_level > 0) log_printf("Error in send_command(), no connection available?\n");
}

void no_connection_manager::connect_rpc_server(int port) {
  // A port of zero or below means the default; e.g. connect_rpc_server(0) reports port 3103 and
  // connect_text_server(-1) reports port 3102.
  fail_connect("rpc", port > 0 ? port : default_rpc_port);
}

void no_connection_manager::connect_text_server(int port) {
  fail_connect("ssl", port > 0 ? port : default_text_port);
}

void no_connection_manager::fail_connect(const char* kind, int port) {
  // The view and the colours are reset before any text, so the failure lines do not carry over
  // codes from earlier output.
  output_.follow_view();
  output_.reset_colors();
  output_.write_text("\n");
  output_.write_text("\n");
  output_.write_text("Connecting to server...\n");
  if (debug_level > 0) {
    log_printf("Error in connect_server(), no connection manager in this build (%s port %d).\n",
               kind, port);
  }
  output_.write_text("Unable to connect to remote server.\n");
  output_.write_text("Please check your network connection.\n");
  show_disconnected("Connection to server closed.\n");
}

void no_connection_manager::disconnect_with_message(const char* message) {
  show_disconnected(message);
}

void no_connection_manager::show_disconnected(const char* message) {
  // The message is written in one set of codes and the two things the user can act on in another,
  // with the first set restored after each.
  output_.set_ansi_codes(0, 0x37);
  output_.write_text("\n");
  output_.write_text("\n");
  // A null message prints "(null)" instead of being passed on to write_text.
  output_.write_text(message ? message : "(null)");
  output_.write_text("\n");
  output_.write_text("\n");
  output_.write_text("To log in again, type '");
  output_.set_ansi_codes(1, 0x33);
  output_.write_text("connect");
  output_.set_ansi_codes(0, 0x37);
  output_.write_text("' or use the ");
  output_.set_ansi_codes(1, 0x33);
  output_.write_text("File / Connect");
  output_.set_ansi_codes(0, 0x37);
  output_.write_text(" menu option.\n");
  output_.write_text("\n");
  output_.refresh_display();
}

void no_connection_manager::show_lag() {
  output_.write_text("\n");
  output_.write_text("Sorry, you're not connected to any server.\n");
  output_.refresh_display();
}
