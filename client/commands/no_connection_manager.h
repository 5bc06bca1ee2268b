// The connection the command entry uses until the client has a connection manager: it is never
// connected, and a connect request shows the user the same failure lines as a refused connection
// followed by the disconnected block, so nothing pretends to work. Replace it with the real
// connection manager's adapter when that lands.
#pragma once

#include "client/commands/command_interfaces.h"

class no_connection_manager : public command_connection {
 public:
  explicit no_connection_manager(command_output_window& output) : output_(output) {}

  bool is_connected() override { return false; }
  void send(const char* text) override;
  void connect_rpc_server(int port) override;
  void connect_text_server(int port) override;
  void disconnect_with_message(const char* message) override;
  void show_lag() override;

 private:
  void fail_connect(const char* kind, int port);
  void show_disconnected(const char* message);

  command_output_window& output_;
};
