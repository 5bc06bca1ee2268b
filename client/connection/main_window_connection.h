// The main window's side of the game connection: starting a connection with the user's view of
// it ("Connecting to server...", the failure lines, the disconnected block), the latency report,
// the keepalive warnings, and the command entry's view of the connection. It owns the connection
// manager and reaches the windows only through the dispatch's interfaces.
#pragma once

#include "client/connection/connection_manager.h"
#include "client/commands/command_interfaces.h"
#include "client/connection/dispatch_parser_bridge.h"
#include "client/dispatch/dispatch_router.h"

class main_window_connection : public command_connection, public connection_owner {
 public:
  explicit main_window_connection(dispatch_router& router);

  // command_connection
  bool is_connected() override { return manager_.is_connected(); }
  void send(const char* text) override { manager_.send_command(text); }
  void connect_rpc_server(int port) override;
  void connect_text_server(int port) override;
  void disconnect_with_message(const char* message) override;
  void show_lag() override;

  // connection_owner
  void socket_update_start_connection_status(connection_progress status) override;
  void show_network_lag_warning() override;
  void show_latency(int milliseconds) override;
  void register_rpc_receivers(rpc_socket& socket) override;

  void show_disconnected(const char* message);
  connection_manager& manager() { return manager_; }

 private:
  // "Connecting to server..." and the start; kind 1 text, 2 RPC.
  void connect_server(int kind, int port);
  output_display& output() { return router_.main_output(); }

  dispatch_router& router_;
  dispatch_parser_bridge bridge_;
  connection_manager manager_;
};
