// A scripted game client for the end-to-end tests: the client role of the RPC socket with the
// build's client key set, recording every packet of the ten services the server sends.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "krel_rpc/rpc_socket.h"

struct received_packet {
  std::string service;
  std::string summary;  // text_block: the text; others: their fields, see scripted_rpc_client.cpp
  std::chrono::steady_clock::time_point at;
};

class scripted_rpc_client;

// What one socket received. A record may go before its socket (a test's local while the registry
// is drained in TearDown): the socket then writes into a record of its own.
struct rpc_client_record {
  rpc_client_record() = default;
  rpc_client_record(const rpc_client_record&) = delete;
  rpc_client_record& operator=(const rpc_client_record&) = delete;
  ~rpc_client_record();

  bool authenticated = false;
  std::string failure;
  bool closed = false;
  std::string close_reason;
  bool destroyed = false;
  std::vector<received_packet> packets;
  std::string text;  // every text_block in order
  int keepalive_results = 0;
  int keepalive_failures = 0;

  int count(const std::string& service) const;
  bool has(const std::string& service, const std::string& summary_part) const;
  // Packets and text from index / offset on: what arrived after a command.
  bool has_since(size_t first_packet, const std::string& service, const std::string& summary_part) const;

  scripted_rpc_client* client = nullptr;  // the socket writing here, while it lives
};

class scripted_rpc_client : public krel_server_rpc_socket {
 public:
  // Connects to 127.0.0.1:port with the client context tls (the test's, which trusts the
  // server's CA). key: the client's key set (the build's development client key when null).
  scripted_rpc_client(rpc_client_record* record, int port, SSL_CTX* tls, const krk* key = nullptr);
  ~scripted_rpc_client() override;

  void do_delayed_close(const char* reason) override;
  void do_transport_failed_close(const char* reason) override;
  void keepalive_result(int failed, int own_latency, int own_average, int peer_latency, int peer_average) override;

  // One command line as the client sends it: a "text_block" ended by a line feed.
  void send_line(const std::string& line);
  void send_version(const std::string& version);
  // The record is going: from now on write into own_record_.
  void detach_record() { record_ = &own_record_; }

 private:
  static void status(krel_server_rpc_socket* socket, const char* peer_name, const char* failure);
  rpc_client_record own_record_;
  rpc_client_record* record_;
};

// Runs the loop until text containing what arrives after packet index first (or timeout).
bool wait_for_text_since(rpc_client_record& record, size_t first, const std::string& what, double timeout_s = 20);
bool wait_for_packet_since(rpc_client_record& record, size_t first, const std::string& service,
                           const std::string& summary_part, double timeout_s = 20);
struct login_timings {
  double connect_to_authenticated_ms = -1;  // TCP connect, TLS, negotiation, key exchange
  double password_to_room_ms = -1;          // the last password line to the first room's map
};
// Connects, authenticates, announces a version and creates a new character. Returns the client
// (owned by the registry) or null.
scripted_rpc_client* connect_new_character(rpc_client_record& record, int port, SSL_CTX* tls, const std::string& name,
                                           const std::string& password, login_timings* timings = nullptr);
