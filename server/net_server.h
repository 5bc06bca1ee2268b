// The demo server's network side: the two listening sockets, the connection cap, and the
// connection objects made for each accepted client. Runs inside the ordinary socket registry
// passes; the owner drives the main loop and the game's per-second tick.
#pragma once

#include <openssl/ssl.h>

#include <string>

#include "krel_rpc/krk.h"
#include "net/listen_socket.h"
#include "server/net_shared.h"

struct game_network_settings {
  std::string address = "127.0.0.1";
  int rpc_port = 3103;   // 0: any free port
  int text_port = 3102;
  int max_connections = 64;
};

class game_server_network {
 public:
  game_server_network(world::game_engine& engine, SSL_CTX* tls_context, const krk* server_key,
                      const krk* root_key);
  ~game_server_network();
  game_server_network(const game_server_network&) = delete;
  game_server_network& operator=(const game_server_network&) = delete;

  // Opens both listening sockets; 1, or 0 with the reason in error (nothing left listening).
  int start(const game_network_settings& settings, const game_connection_limits& limits, std::string& error);
  // Stops listening and drops every connection at once (sessions save their characters).
  void stop();

  int rpc_port() const { return rpc_listener_ ? rpc_listener_->bound_port() : 0; }
  int text_port() const { return text_listener_ ? text_listener_->bound_port() : 0; }
  const game_server_shared& shared() const { return shared_; }

 private:
  // Returns false (after closing the descriptor and logging) when the cap is reached.
  bool admit(int handle, const sockaddr_in& peer, const char* kind);
  void accept_rpc(int handle, const sockaddr_in& peer);
  void accept_text(int handle, const sockaddr_in& peer);

  game_server_shared shared_;
  SSL_CTX* tls_context_;
  const krk* server_key_;
  const krk* root_key_;
  int max_connections_ = 64;
  krel_listen_socket* rpc_listener_ = nullptr;   // owned by the registry
  krel_listen_socket* text_listener_ = nullptr;
};
