// rpc_socket: the client's RPC connection. Reports the connection's progress to the manager,
// tolerates two missed keepalives in a row and closes at the third with "Network connection timed
// out.", and tells the manager the reason when it closes.
#pragma once

#include "client/connection/game_connection.h"
#include "krel_rpc/rpc_socket.h"

class connection_manager;

class rpc_socket : public krel_server_rpc_socket, public game_connection {
 public:
  static constexpr int tolerated_keepalive_failures = 2;

  rpc_socket(connection_manager* manager, const krk* client_key, const krk* root_key);
  ~rpc_socket() override;

  void do_delayed_close(const char* reason) override;
  void do_transport_failed_close(const char* reason) override;
  void start_connection_success() override;
  void start_connection_failed(const char* reason) override;
  void keepalive_result(int failed, int own_latency, int own_average, int peer_latency, int peer_average) override;

  // game_connection
  void send_command_line(const char* text) override;
  void send_version_info(const char* identity) override;
  bool is_connected() const override { return state == state_connected; }
  int get_latency(int* observed, int* observed_average, int* peer, int* peer_average) override {
    return krel_server_rpc_socket::get_latency(observed, observed_average, peer, peer_average);
  }
  void parse_received_text(telnet_protocol_parser& parser, const char* bytes, int length) override;
  void detach() override { manager_ = nullptr; }
  void close_connection(const char* reason) override { close_delayed(reason); }

  connection_manager* manager() { return manager_; }

  int keepalive_failures = 0;
  const char* disconnect_reason = nullptr;

 private:
  void closed();
  connection_manager* manager_;
};

// The status callback of every client RPC socket.
void rpc_channel_connected_callback(krel_server_rpc_socket* socket, const char* server_user_name,
                                    const char* failure_reason);
