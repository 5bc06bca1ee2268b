// What the connection manager and its sockets tell the main window: how a connection attempt is
// going, that a connection has closed, the keepalive's findings, and that an authenticated RPC
// connection wants its message receivers. The main window implements it; tests record it.
#pragma once

class rpc_socket;

// How a connection attempt is going; the numbers are the ones the debug log shows.
enum class connection_progress : int {
  failed = 1,
  connected = 2,  // TCP and TLS up (RPC: the channel exchange follows)
  ready = 4,      // TLS up on the text connection, or the RPC channel authenticated
};

class connection_owner {
 public:
  virtual ~connection_owner() = default;
  virtual void socket_update_start_connection_status(connection_progress status) = 0;
  // The current socket has closed; message is what the user is told (never null).
  virtual void disconnect_with_message(const char* message) = 0;
  // A missed keepalive that is still tolerated.
  virtual void show_network_lag_warning() = 0;
  // A keepalive answered: the observed latency in milliseconds.
  virtual void show_latency(int milliseconds) = 0;
  // Authenticated: register the message receivers with the socket's channel interface.
  virtual void register_rpc_receivers(rpc_socket& socket) = 0;
  // A connection attempt failed with that text (the RPC channel's authentication failure, or the
  // TLS handshake's, "certificate verify failed: ..."); the failed status and the close follow.
  // Whether the client tries again depends on it.
  virtual void attempt_failed(const char* /*reason*/) {}
};
