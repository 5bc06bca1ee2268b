// What the main window offers its parts (main_window_services): the command entry, sends to the
// server, the scripts' hooks, the character configuration and the main output window.
#include "client/commands/control_commands.h"
#include "client/config/tconfig.h"
#include "client/connection/main_window_connection.h"
#include "client/shell/client_context.h"
#include "client/shell/connection_part.h"
#include "client/shell/main_output_part.h"
#include "client/shell/main_window.h"
#include "core/log.h"

// Lines that arrive before the command entry exists are dropped, and they are logged only when
// debug_level is above 1.
void krel_mw::process_command_line(const char* text, int echo) {
  if (commands_) {
    commands_->process_command_line(text, echo);
  } else if (debug_level > 1) {
    log_printf("Error in process_command_line(), no command entry yet?\n");
  }
}

void krel_mw::process_server_defined_line(const char* text, int echo) {
  if (commands_) {
    commands_->process_server_defined_line(text, echo);
  } else if (debug_level > 1) {
    log_printf("Error in process_server_defined_line(), no command entry yet?\n");
  }
}

// Unlike the two calls above, this one drops the line without logging anything.
void krel_mw::process_expanded_line(const char* text, int echo) {
  if (commands_) commands_->process_expanded_line(text, echo);
}

// The script commands reach the command entry only if it exists. The server line hook reaches the
// connection only if the connection part currently holds one; otherwise it is not passed on.
void krel_mw::offer_scripts(command_scripts* commands, server_line_hook* lines) {
  if (commands_) commands_->set_scripts(commands);
  if (main_window_connection* connection = parts_.connection->connection()) connection->set_server_line_hook(lines);
}

// Text is sent only while a connection exists and reports itself connected; otherwise the text is
// dropped without notice.
void krel_mw::send_to_server(const char* text) {
  main_window_connection* connection = parts_.connection->connection();
  if (connection && connection->is_connected()) connection->send(text);
}

// Returns false when there is no connection as well as when the connection declines to cancel.
bool krel_mw::cancel_reconnect() {
  main_window_connection* connection = parts_.connection->connection();
  return connection && connection->cancel_reconnect();
}

TConfig& krel_mw::config() { return context_.config; }

krel_client_system_config& krel_mw::system_config() { return context_.system; }

const krel_launch_options& krel_mw::launch_options() { return context_.launch; }

widget_look& krel_mw::look() { return context_.look; }

krel_main_ansi_display* krel_mw::main_output_window() { return parts_.main_output->display(); }
