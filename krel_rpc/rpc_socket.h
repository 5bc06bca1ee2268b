// krel_server_rpc_socket: the registry socket that carries one RPC connection. It owns the
// authenticated channel and the channel interface, moves bytes between the TLS connection and the
// channel, moves whole frames between the channel and the interface once authenticated, drives the
// interface's once-a-second duty and tells its owner once per attempt how the attempt ended.
//
// Role 1 connects out with start(); role 2 serves a connection that the owner has accepted (the
// owner puts the socket into the connected state over a server-side TLS connection itself).
#pragma once

#include <string>

#include "krel_rpc/channel_authenticated.h"
#include "krel_rpc/channel_interface.h"
#include "net/socket_writeable.h"

class krel_server_rpc_socket;

// Called once per connection attempt: failure is null on success, peer_name null before the peer
// was authenticated.
using krel_rpc_socket_status_callback = void (*)(krel_server_rpc_socket* socket, const char* peer_name,
                                                 const char* failure);

class krel_server_rpc_socket : public krel_server_socket_writeable {
 public:
  static constexpr int read_chunk_size = 262144;
  static constexpr int role_client = 1;
  static constexpr int role_server = 2;

  // key_set is the socket's own key pair and root_key the key that must endorse the peer's; neither
  // is owned and both must outlive the socket. Without a root key the channel fails at once.
  krel_server_rpc_socket(int port, const krk* key_set, int role, krel_rpc_socket_status_callback status_callback,
                         const krk* root_key = nullptr);
  ~krel_server_rpc_socket() override;

  const char* display_name() override;
  const char* kind_name() override { return "rpc"; }
  void process_input() override;
  void tick_second() override;
  int write_text(const char* text) override;
  void do_delayed_close(const char* reason) override;
  void do_transport_failed_close(const char* reason) override;
  void start_connection_success() override;
  void start_connection_failed(const char* reason) override;
  int get_latency(int* own, int* own_average, int* peer, int* peer_average) override;
  const char* pre_write_failure() override;
  krel_socket_buffer* next_outgoing_frame() override;
  void read_connected() override;
  virtual void keepalive_result(int failed, int own_latency, int own_average, int peer_latency, int peer_average);

  // Clears the delivered flag, then connects to a dotted IPv4 address.
  int start(const char* address_text, int peer_port);

  krel_rpc_channel_interface interface;
  krel_rpc_channel_authenticated channel;

  bool status_delivered() const { return status_delivered_; }
  // The first failure seen on this connection, or null.
  const char* failure_text() const { return has_failure_ ? failure_.c_str() : nullptr; }

 protected:
  // The channel's verdict and start_connection_failed both end here.
  void deliver_status(const char* failure);

 private:
  static void channel_status_thunk(krel_rpc_channel_authenticated* channel, void* user_data, const char* failure);
  static void keepalive_thunk(void* user_data, int failed, int own_latency, int own_average, int peer_latency,
                              int peer_average);
  void remember_failure(const char* text);

  bool status_delivered_ = false;
  bool has_failure_ = false;
  std::string failure_;
  krel_rpc_socket_status_callback status_callback_;
};
