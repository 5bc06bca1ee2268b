// An outgoing TCP connection with optional TLS whose operations wait on the socket with a
// caller-given timeout. Not in the registry: one thread at a time may use it (the updater does).
#pragma once

#include <netinet/in.h>
#include <openssl/ssl.h>

#include <cstdint>
#include <string>

#include "net/network_socket.h"

class krel_tcp_socket {
 public:
  enum socket_state : int32_t {
    state_unconnected = 1,
    state_connecting = 2,
    state_tls_handshake = 4,
    state_connected = 8,
  };

  krel_tcp_socket();
  ~krel_tcp_socket();
  krel_tcp_socket(const krel_tcp_socket&) = delete;
  krel_tcp_socket& operator=(const krel_tcp_socket&) = delete;

  // The connection object is made from context (the owner's, which outlives the socket).
  int enable_ssl(SSL_CTX* context);
  int disable_ssl();
  // Timeouts in milliseconds; negative waits without limit. 1 connected, 0 TLS handshake still
  // in progress, -1 failed (error() says why).
  int start_nonblocking_connect(const sockaddr_in& address, int port, int timeout_ms);
  // Advances a connect in progress without waiting; returns the state.
  int connect_progress();
  // Bytes read, 0 when nothing arrived in time, -1 when the connection is over (read_error() is 0
  // for a clean end).
  int nonblocking_read(void* buffer, int size, int timeout_ms);
  // Bytes written, 0 when the socket did not become writable in time, -1 when the connection is over.
  int nonblocking_write(const void* data, int length, int timeout_ms);
  void close();

  // The server's host name for SNI and the certificate check (the peer address is checked when
  // none is given), and verification off for this connection on the user's explicit choice.
  void set_tls_host_name(const char* host) { tls_host_name_ = host ? host : ""; }
  void set_tls_verify(bool verify) { tls_verify_ = verify; }
  // Plain words for the last failed TLS handshake ("certificate verify failed: ..."), or "".
  const char* failure_reason() const { return failure_reason_.c_str(); }

  int state() const { return state_; }
  int read_error() const { return read_error_; }
  int error() const { return error_; }
  bool ssl_enabled() const { return ssl_enabled_; }

 private:
  int tls_step(bool waiting_allowed, int timeout_ms);
  int handshake_attempt();
  int fail_and_close(int code, int* field);
  void report_tls_error(int code);

  SSL* ssl_ = nullptr;
  bool ssl_enabled_ = false;
  SSL_CTX* client_context_ = nullptr;
  krel_network_socket network_socket_;
  sockaddr_in peer_address_{};
  int32_t state_ = state_unconnected;
  int32_t read_error_ = 0;
  int32_t error_ = 0;
  std::string tls_host_name_;
  bool tls_verify_ = true;
  std::string failure_reason_;
};
