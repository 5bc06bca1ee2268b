// A server-role RPC peer for tests: a loopback listener whose accepted connections become
// server-role RPC sockets over server-side TLS in the same registry loop as the client under test.
// It records what the client sends ("versioninfo" and "text_block" packets) and how each
// connection ended, and can send any packet back.
#pragma once

#include <openssl/ssl.h>

#include <deque>
#include <string>
#include <vector>

#include "krel_rpc/krk.h"
#include "krel_rpc/rpc_socket.h"
#include "tests/net/net_test_support.h"

// What one accepted connection saw; outlives the socket.
struct rpc_peer_record {
  bool status = false;
  std::string failure;  // empty on success
  std::string peer_name;
  std::vector<std::string> versions;  // "version uuid protocol"
  std::vector<std::string> lines;     // text of each "text_block"
  std::vector<std::string> closes;    // "delayed: reason" / "failed: reason"
  bool destroyed = false;
};

class rpc_peer_socket : public krel_server_rpc_socket {
 public:
  rpc_peer_socket(rpc_peer_record* record, const krk* key, const krk* root);
  ~rpc_peer_socket() override;
  void do_delayed_close(const char* reason) override;
  void do_transport_failed_close(const char* reason) override;
  void keepalive_result(int failed, int own, int own_average, int peer, int peer_average) override;
  rpc_peer_record* record;
  // When set, the peer stops answering and sending anything: a server that hangs.
  bool silent = false;
  void process_input() override;
  void tick_second() override;
};

// A server-side TLS context with the given certificate and key (null on failure).
SSL_CTX* make_server_tls_context(const std::string& cert_pem, const std::string& key_pem);

// Wraps an accepted descriptor into a connected server-role socket; the TLS handshake runs
// inside the first reads and writes.
void adopt_accepted_connection(krel_server_socket_writeable* socket, int fd, SSL_CTX* context);

// The server key and the root's public key of a development key set (brindlemark-keytool's
// folder), as the flooding and hostile peers use them.
bool load_development_peer_keys(const std::string& dir, krk& server_key, krk& root_key);

class rpc_test_peer {
 public:
  // Keys are not owned. The certificate defaults to the shared test PKI's server certificate.
  rpc_test_peer(const krk* key, const krk* root);
  ~rpc_test_peer();
  // Accepts waiting connections without blocking; call once per loop iteration.
  void poll();
  int port() const { return listener_.port; }
  std::deque<rpc_peer_record>& records() { return records_; }
  // The newest connection's socket while it lives, else null.
  rpc_peer_socket* current() { return current_alive() ? current_ : nullptr; }
  void send_text(const std::string& text);
  void send_kv(const std::string& key, const std::string& value, int number);

 private:
  bool current_alive() const;
  loopback_listener listener_;
  SSL_CTX* context_ = nullptr;
  const krk* key_;
  const krk* root_;
  std::deque<rpc_peer_record> records_;
  rpc_peer_socket* current_ = nullptr;
};
