// connection_manager: the one game connection of the main window, over TLS text or over an
// authenticated RPC channel. It starts connections, sends command lines, announces the client,
// passes received text to the tagged text parser and turns the sockets' reports into calls
// on its owner. It never destroys a socket: it asks it to close and forgets it when it reports
// its close; the socket registry destroys it later.
#pragma once

#include <openssl/ssl.h>

#include <memory>

#include "client/connection/connection_owner.h"
#include "client/connection/game_connection.h"
#include "client/connection/telnet_protocol_parser.h"

class krel_string_buffer;
class krk;
class rpc_socket;
class ssl_socket;

inline constexpr const char* connection_client_version_text = "1.100-w32-rc5";
inline constexpr const char* connection_client_protocol = "tavik";
inline constexpr int default_text_port = 3102;
inline constexpr int default_rpc_port = 3103;

class connection_manager {
 public:
  // tls_context: the client context the connections are made with (the owner's, which outlives
  // the manager); null makes every connect fail with "no ssl context?".
  connection_manager(connection_owner& owner, telnet_parser_sink& parser_sink, SSL_CTX* tls_context);
  // Sockets still alive are told to forget the manager and asked to close.
  ~connection_manager();
  connection_manager(const connection_manager&) = delete;
  connection_manager& operator=(const connection_manager&) = delete;

  // Keys for the RPC connection (not owned, they must outlive every socket): the client's own
  // key set and the root key that must endorse the server's. A null client key makes the
  // authentication fail.
  void set_keys(const krk* client_key, const krk* root_key);
  // How the TLS peer is checked: the name its certificate must carry, or no check at all.
  void set_tls_peer_check(const char* host_name, bool verify);
  // The identity sent in the version announcement.
  void set_identity(const char* identity);

  // 1 when the attempt has started, 0 when not (refused while a socket exists or a lookup is
  // waiting, or no address). A name the cache cannot answer yet is looked up on a worker thread
  // and the connect goes on from the main loop when it answers; a failed lookup then reaches the
  // owner as disconnect_with_message("Unable to look up address for game server.").
  int start_ordinary_ssl_connect(const char* host, int port);
  int start_rpc_connect(const char* host, int port);
  // A connect is waiting for its name lookup.
  bool lookup_pending() const { return pending_kind_ != 0; }
  void close_connection();
  // A socket or a name lookup exists (connecting, connected or closing).
  bool has_attempt() const { return current_ != nullptr || pending_kind_ != 0; }
  // Gives up the current attempt without telling the owner: its socket is detached and closed,
  // a pending lookup's answer will find nothing to do.
  void abandon_attempt();
  // From the current socket when it has closed; message may be null.
  void socket_disconnect(const char* message);
  void send_command(const char* text);
  bool is_connected() const;
  int get_latency(int* observed, int* observed_average, int* peer, int* peer_average);
  void send_version_info();
  void process_received_text(const char* bytes, int length);
  // Appends the host's IPv4 address as dotted text; 1, or 0 after logging.
  static int socket_helper_do_dns_lookup(const char* host, krel_string_buffer& address_text);

  connection_owner& owner() { return owner_; }
  telnet_protocol_parser& parser() { return parser_; }
  // The current connection when it is of that kind (tests look inside the sockets).
  rpc_socket* current_rpc_socket();
  ssl_socket* current_text_socket();

  // What a lookup's answer holds weakly to find its manager (lookup_answered).
  struct lookup_answer_target {
    explicit lookup_answer_target(connection_manager& owner) : manager(owner) {}
    void answered(const char* host, int ticket) { manager.lookup_answered(host, ticket); }
    connection_manager& manager;
  };

 private:
  friend class ssl_socket;
  friend class rpc_socket;
  // From a socket's close: only the current socket's close reaches socket_disconnect, so a
  // socket that was already forgotten can never close its successor.
  void socket_closed(const game_connection* socket, const char* message);
  // From a socket's destructor.
  void forget(const game_connection* socket);
  // Drops the current connection and asks it to close.
  void drop_current(const char* reason);
  // The socket start of both kinds, with a dotted address.
  int start_text_socket(const char* address, int port);
  int start_rpc_socket(const char* address, int port);
  // Starts the worker lookup for a connect of that kind (1 text, 2 RPC); 1, or 0 when it cannot.
  int start_background_lookup(int kind, const char* host, int port);
  // On the GUI thread when the worker's lookup has answered; an answer to a ticket no longer
  // waited for (the connect was given up or replaced) does nothing.
  void lookup_answered(const char* host, int ticket);
  void finish_pending_connect(const char* host);

  connection_owner& owner_;
  telnet_protocol_parser parser_;
  SSL_CTX* tls_context_;
  game_connection* current_ = nullptr;
  const krk* client_key_ = nullptr;
  const krk* root_key_ = nullptr;
  char tls_host_name_[256] = {0};
  bool tls_verify_ = true;
  char identity_[64] = {0};
  int pending_kind_ = 0;  // 1 text, 2 RPC while a connect waits for its lookup
  int pending_port_ = 0;
  int lookup_ticket_ = 0;  // the lookup a waiting connect takes its answer from
  int last_lookup_ticket_ = 0;
  std::shared_ptr<lookup_answer_target> lookup_target_;
};
