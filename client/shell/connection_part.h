// The game connection as a part: the connection manager with the user's view of it, made with
// the main window, connected at start-up (unless the command line says not to) and closed before
// the window goes. It is also the connection the command entry uses.
#pragma once

#include <openssl/ssl.h>

#include <memory>

#include "client/widgets/main_window_part.h"
#include "krel_rpc/krk.h"

class command_connection;
class krel_client_system_config;
class main_window_connection;

class connection_part : public main_window_part {
 public:
  // tls_context: the client context connections are made with, which outlives the part.
  explicit connection_part(SSL_CTX* tls_context);
  ~connection_part() override;

  void create(main_window_services& window) override;
  // Puts the session log in front of the main output window the main output part registered.
  void register_sinks(dispatch_router& router) override;
  void unregister_sinks(dispatch_router& router) override;
  void start() override;
  void release() override;

  // Null before create and after release.
  main_window_connection* connection() { return connection_.get(); }
  bool is_connected() const;

 private:
  void load_keys(const krel_client_system_config& system);

  SSL_CTX* tls_context_;
  std::unique_ptr<main_window_connection> connection_;
  // "--no-connect": the first connection waits for the player.
  bool no_connect_ = false;
  // Loaded once, on the first connection manager; every connection points at them.
  krk root_key_;
  krk client_key_;
  bool keys_loaded_ = false;
};
