// ssl_socket: the TLS text connection. Outgoing text and bytes pass through an accumulator;
// received bytes wait in a 4096-byte buffer and are parsed once per main-loop iteration. Sends the
// keepalive bytes IAC DO 63 every 31 seconds.
#pragma once

#include "client/connection/game_connection.h"
#include "net/socket_filter.h"
#include "net/socket_writeable.h"

class connection_manager;

class ssl_socket : public krel_server_socket_writeable, public game_connection {
 public:
  static constexpr int receive_buffer_size = 4096;
  static constexpr int keepalive_interval_seconds = 30;

  explicit ssl_socket(connection_manager* manager);
  ~ssl_socket() override;

  const char* display_name() override { return peer_address_text; }
  const char* kind_name() override { return "ssl"; }
  void process_input() override;
  void tick_second() override;
  int write_text(const char* text) override;
  void do_delayed_close(const char* reason) override;
  void do_transport_failed_close(const char* reason) override;
  void start_connection_success() override;
  void start_connection_failed(const char* reason) override;
  const char* pre_write_failure() override;
  krel_socket_buffer* next_outgoing_frame() override;
  void read_connected() override;
  int write_byte(unsigned char byte);
  int write_bytes(const void* data, int length);

  // game_connection
  void send_command_line(const char* text) override;
  void send_version_info(const char* identity) override;
  bool is_connected() const override { return state == state_connected; }
  int get_latency(int* observed, int* observed_average, int* peer, int* peer_average) override {
    return krel_server_socket_writeable::get_latency(observed, observed_average, peer, peer_average);
  }
  void parse_received_text(telnet_protocol_parser& parser, const char* bytes, int length) override;
  void detach() override { manager_ = nullptr; }
  void close_connection(const char* reason) override { close_delayed(reason); }

  int receive_count() const { return receive_count_; }
  // The keepalive interval starts again from now (a test that drives the seconds by hand).
  void restart_keepalive_interval() { seconds_since_keepalive_ = 0; }

 private:
  connection_manager* manager_;
  krel_server_socket_filter_accumulator* output_;
  int receive_count_ = 0;
  // Each connection keeps its own interval: another connection's keepalive says nothing about
  // whether this one has been quiet.
  int seconds_since_keepalive_ = 0;
  char receive_buffer_[receive_buffer_size];
};
