/*
 * Runs the server end of the RPC socket tests over real TLS connections. poll() accepts every
 * pending connection on listener_. It wraps each one in a new rpc_peer_socket and gives it an
 * rpc_peer_record in records_, which outlives the socket. When authentication ends, peer_status
 * records the outcome in that record. On failure it closes the transport; on success it registers
 * handlers that copy version_info and text_block messages into the record. The socket overrides
 * record each close, ignore keepalive results, and go quiet while silent is set. current_ is the
 * socket accepted last, and send_text and send_kv write through it.
 */
#include "tests/rpc_socket/rpc_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "krel_mud/client_interface/vmo_rpc_base.pb.h"
#include "krel_mud/client_interface/vmo_rpc_socket_generic.pb.h"
#include "krel_rpc/key_files.h"
#include "krel_rpc/rpc_handlers.h"

namespace {

class version_recorder : public krel_rpc_channel_packet_handler<krel_client_rpc::version_info> {
 public:
  // The handler listens for the packet name "versioninfo".
  explicit version_recorder(rpc_peer_record* record) : krel_rpc_channel_packet_handler("versioninfo"), record_(record) {}
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&,
                         krel_client_rpc::version_info& message) override {
    // The record keeps version, uuid and protocol in one string, separated by single spaces.
    record_->versions.push_back(message.client_version() + " " + message.client_uuid() + " " +
                                message.client_protocol());
  }

 private:
  rpc_peer_record* record_;
};

class line_recorder : public krel_rpc_channel_packet_handler<krel_client_rpc::text_block> {
 public:
  explicit line_recorder(rpc_peer_record* record) : krel_rpc_channel_packet_handler("text_block"), record_(record) {}
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&,
                         krel_client_rpc::text_block& message) override {
    // Each received text block is appended to lines as raw bytes, in order of arrival.
    record_->lines.push_back(message.text());
  }

 private:
  rpc_peer_record* record_;
};

void peer_status(krel_server_rpc_socket* socket, const char* peer_name, const char* failure) {
  // Every socket built with peer_status is constructed as an rpc_peer_socket, so the downcast
  // matches.
  auto* peer = static_cast<rpc_peer_socket*>(socket);
  peer->record->status = true;
  peer->record->peer_name = peer_name ? peer_name : "";
  // A failure keeps its text, closes the transport and returns before any handler is registered.
  if (failure) {
    peer->record->failure = failure;
    peer->transport_failed(failure);
    return;
  }
  // Handlers are added only after authentication succeeds, so nothing is recorded from a peer that
  // fails.
  peer->interface.register_packet_handler(new version_recorder(peer->record));
  peer->interface.register_packet_handler(new line_recorder(peer->record));
}

}  // namespace

rpc_peer_socket::rpc_peer_socket(rpc_peer_record* peer_record, const krk* key, const krk* root)
    : krel_server_rpc_socket(0, key, role_server, &peer_status, root), record(peer_record) {}

// Sets destroyed, which current_alive reads after the socket is gone.
rpc_peer_socket::~rpc_peer_socket() { record->destroyed = true; }

void rpc_peer_socket::do_delayed_close(const char* reason) {
  // A null reason is recorded as "(null)", so closes always gets a readable entry.
  record->closes.push_back(std::string("delayed: ") + (reason ? reason : "(null)"));
  krel_server_rpc_socket::do_delayed_close(reason);
}

void rpc_peer_socket::do_transport_failed_close(const char* reason) {
  record->closes.push_back(std::string("failed: ") + (reason ? reason : "(null)"));
  krel_server_rpc_socket::do_transport_failed_close(reason);
}

// The peer keeps its side of the keepalive out of the tests' way: its own pings never close it.
void rpc_peer_socket::keepalive_result(int, int, int, int, int) {}

void rpc_peer_socket::process_input() {
  if (!silent) krel_server_rpc_socket::process_input();
}

void rpc_peer_socket::tick_second() {
  if (!silent) krel_server_rpc_socket::tick_second();
}

SSL_CTX* make_server_tls_context(const std::string& cert_pem, const std::string& key_pem) {
  // Returns nullptr when the context cannot be made or either PEM file fails to load; the partly
  // set-up context is freed first.
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (!context) return nullptr;
  if (SSL_CTX_use_certificate_chain_file(context, cert_pem.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, key_pem.c_str(), SSL_FILETYPE_PEM) != 1) {
    SSL_CTX_free(context);
    return nullptr;
  }
  return context;
}

void adopt_accepted_connection(krel_server_socket_writeable* socket, int fd, SSL_CTX* context) {
  // The registry socket owns its descriptor slot; the accepted connection takes that slot over.
  socket->network_socket.create();
  ::dup2(fd, socket->network_socket.handle());
  ::close(fd);
  // dup2 put the accepted connection on the slot's own handle, so the original fd is closed and
  // only the handle is used from here on.
  socket->network_socket.set_nonblocking();
  std::snprintf(socket->peer_address_text, sizeof socket->peer_address_text, "127.0.0.1");
  // Any SSL object left from earlier use of the socket is freed before a new one is tied to this
  // handle.
  if (socket->ssl) SSL_free(socket->ssl);
  socket->ssl = SSL_new(context);
  SSL_set_fd(socket->ssl, socket->network_socket.handle());
  // Accept state makes this end act as the TLS server in the handshake.
  SSL_set_accept_state(socket->ssl);
  socket->state = krel_server_socket_writeable::state_connected;
  socket->report_connection_accepted();
}

rpc_test_peer::rpc_test_peer(const krk* key, const krk* root) : key_(key), root_(root) {
  const test_pki& pki = shared_test_pki();
  // If the PEM files fail to load, context_ stays null and poll() accepts nothing.
  context_ = make_server_tls_context(pki.server_pem, pki.server_key);
}

rpc_test_peer::~rpc_test_peer() {
  // The accepted sockets write into records_ when they are destroyed: end them first.
  drain_registry();
  if (context_) SSL_CTX_free(context_);
}

void rpc_test_peer::poll() {
  if (!context_) return;
  for (;;) {
    // A zero timeout only checks for a waiting connection; the loop accepts each pending one and
    // returns once none is left.
    pollfd entry{listener_.fd, POLLIN, 0};
    if (::poll(&entry, 1, 0) != 1) return;
    int fd = ::accept4(listener_.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    records_.emplace_back();
    // current_ moves to the newest connection.
    current_ = new rpc_peer_socket(&records_.back(), key_, root_);
    adopt_accepted_connection(current_, fd, context_);
  }
}

bool rpc_test_peer::current_alive() const {
  // Alive only when a socket was accepted and the newest record has not been marked destroyed.
  return current_ && !records_.empty() && !records_.back().destroyed;
}

void rpc_test_peer::send_text(const std::string& text) {
  if (!current()) return;
  krel_client_rpc::text_block block;
  block.set_text(text);
  // The packet name matches the one line_recorder listens for.
  current_->interface.tx_send_packet("text_block", block);
}

void rpc_test_peer::send_kv(const std::string& key, const std::string& value, int number) {
  if (!current()) return;
  krel_client_rpc::generic_kv_event event;
  event.set_key(key);
  event.set_kvalue(value);
  event.set_int_value(number);
  current_->interface.tx_send_packet("kvp", event);
}

bool load_development_peer_keys(const std::string& dir, krk& server_key, krk& root_key) {
  // The && stops at the first failure, so root_key is not loaded when the server key fails to
  // import.
  return krk_import_private_file(server_key, (dir + "/server.key").c_str()) &&
         krk_import_public_file(root_key, (dir + "/root.pub").c_str());
}
