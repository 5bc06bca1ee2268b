// The registry socket that carries one outgoing connection: non-blocking connect, optional TLS
// handshake, reads into the subclass, output drained in pooled frames, and the two ways a
// connection ends (a delayed close that drains output, an immediate close after a failure).
//
// A connection owner subclasses it, then: set_tls_host_name / set_tls_verify (TLS only),
// start_connection(dotted address from dns_lookup, port); the registry then calls
// start_connection_success or start_connection_failed(reason), read_connected (read with
// read_fd_raw), next_outgoing_frame (net/filter_chain_output.h cuts frames from an accumulator),
// and do_delayed_close / do_transport_failed_close (call the base, then tell the owner). The owner
// ends a connection with close_delayed or transport_failed and never deletes the socket.
#pragma once

#include <cstdint>
#include <string>

#include "net/server_socket.h"
#include "net/socket_buffer.h"

class krel_server_socket_writeable : public krel_server_socket {
 public:
  enum connection_state : int32_t {
    state_unconnected = 0,
    state_connecting = 1,
    state_tls_handshake = 3,
    state_connected = 9,
  };
  static constexpr int delayed_close_seconds = 10;
  static constexpr int connect_timeout_seconds = 10;

  krel_server_socket_writeable(int port, bool tls_capable);
  ~krel_server_socket_writeable() override;

  void read_fd() override;
  virtual void process_input() = 0;
  virtual void tick_second() = 0;
  virtual int write_text(const char* text) = 0;
  virtual void do_delayed_close(const char* reason);
  virtual void do_transport_failed_close(const char* reason);
  virtual void report_connection_accepted();
  virtual void start_connection_success();
  virtual void start_connection_failed(const char* reason);
  virtual int get_latency(int* own, int* own_average, int* peer, int* peer_average);
  // A reason when the connection must fail before anything more is written, else null.
  virtual const char* pre_write_failure() = 0;
  // A filled frame from the pool, or null when there is nothing to send.
  virtual krel_socket_buffer* next_outgoing_frame() = 0;
  // Called by read_fd in the connected state; reads through read_fd_raw.
  virtual void read_connected() = 0;
  virtual void write_fd();

  // address_text must be a dotted IPv4 address (names are resolved beforehand).
  int start_connection(const char* address_text, int port);
  // The server side: takes over a descriptor a listening socket accepted and runs the TLS server
  // handshake with server_context (a socket built without TLS is connected at once and needs
  // none). The end of the handshake arrives as start_connection_success or _failed. 1 or 0.
  int start_accepted(int handle, const sockaddr_in& peer, SSL_CTX* server_context);
  bool accepted() const { return accepted_; }
  void check_connection();
  int read_fd_raw(void* buffer, int size);
  void close_delayed(const char* reason);
  void transport_failed(const char* reason);

  // TLS peer check for this connection, set before start_connection: the server's host name
  // (SNI and certificate name; the peer address is checked when none is given), and a switch to
  // accept any certificate for this one connection on the user's explicit choice.
  void set_tls_host_name(const char* host) { tls_host_name_ = host ? host : ""; }
  void set_tls_verify(bool verify) { tls_verify_ = verify; }
  bool tls_verify() const { return tls_verify_; }
  // The client context this socket's connection object is made from when it connects (its
  // owner's, which outlives the socket); without one a TLS connect fails with "no ssl context?".
  void set_tls_client_context(SSL_CTX* context) { client_context_ = context; }
  bool tls_capable() const { return tls_capable_; }

  uint32_t reads = 0;
  uint32_t bytes_read = 0;
  uint32_t frames_written = 0;
  uint32_t bytes_written = 0;
  int32_t state = state_unconnected;
  bool closing = false;
  krel_socket_buffer* requeued_frame = nullptr;

  static uint64_t total_frames_written;
  static uint64_t total_bytes_written;

 protected:
  void make_ssl_capable();
  void start_ssl_connect();
  void ssl_try_connect();
  int read_fd_raw_tls(void* buffer, int size);
  void mark_outqueue_empty();
  void requeue_outgoing_frame(krel_socket_buffer* frame);
  void connect_completed();

 private:
  void fail_read(int code);
  std::string tls_host_name_;
  bool tls_verify_ = true;
  SSL_CTX* client_context_ = nullptr;
  // Set at construction: such a socket never falls back to plain text, even without a client
  // context (its connect then fails with "no ssl context?").
  bool tls_capable_ = false;
  bool accepted_ = false;
};

// Destroys every registered socket at once (process end and tests): sets each close deadline to
// the loop clock and runs a read pass.
void close_all_sockets_now();
