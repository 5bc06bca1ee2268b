#include "client/connection/connection_manager.h"

#include <arpa/inet.h>

#include "client/connection/rpc_socket.h"
#include "client/connection/ssl_socket.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/text_utils.h"
#include "net/name_cache.h"

connection_manager::connection_manager(connection_owner& owner, telnet_parser_sink& parser_sink)
    : owner_(owner), parser_(parser_sink) {}

connection_manager::~connection_manager() { drop_current("connection manager gone"); }

void connection_manager::set_keys(const krk* client_key, const krk* root_key) {
  client_key_ = client_key;
  root_key_ = root_key;
}

void connection_manager::set_tls_peer_check(const char* host_name, bool verify) {
  safe_strcpy(tls_host_name_, host_name ? host_name : "", sizeof tls_host_name_);
  tls_verify_ = verify;
}

void connection_manager::set_identity(const char* identity) {
  safe_strcpy(identity_, identity ? identity : "", sizeof identity_);
}

int connection_manager::socket_helper_do_dns_lookup(const char* host, krel_string_buffer& address_text) {
  sockaddr_in address{};
  if (dns_lookup(host, &address) != 0) {
    if (debug_level > 1) log_printf("Error in socket_helper_do_dns_lookup(), dns lookup failed.\n");
    return 0;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(&address.sin_addr.s_addr);
  address_text.appendf("%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
  return 1;
}

rpc_socket* connection_manager::current_rpc_socket() { return dynamic_cast<rpc_socket*>(current_); }
ssl_socket* connection_manager::current_text_socket() { return dynamic_cast<ssl_socket*>(current_); }

int connection_manager::start_ordinary_ssl_connect(const char* host, int port) {
  if (current_) {
    if (debug_level > 0) log_printf("Error in start_ordinary_ssl_connect(), connection already in progress?\n");
    return 0;
  }
  krel_string_buffer address;
  if (!socket_helper_do_dns_lookup(host, address)) return 0;
  parser_.reset_parser();
  auto* socket = new ssl_socket(this);
  socket->set_tls_host_name(tls_host_name_);
  socket->set_tls_verify(tls_verify_);
  current_ = socket;
  int started = socket->start_connection(address.text(), port);
  if (!started && current_ == socket) {
    // Nothing will ever report on a socket whose start failed at once: let the registry have it.
    current_ = nullptr;
    socket->detach();
    socket->transport_failed("start failed");
  }
  return started;
}

int connection_manager::start_rpc_connect(const char* host, int port) {
  if (current_) {
    if (debug_level > 0) log_printf("Error in start_rpc_connect(), connection already in progress?\n");
    return 0;
  }
  krel_string_buffer address;
  if (!socket_helper_do_dns_lookup(host, address)) return 0;
  auto* socket = new rpc_socket(this, client_key_, root_key_);
  socket->set_tls_host_name(tls_host_name_);
  socket->set_tls_verify(tls_verify_);
  current_ = socket;
  int started = socket->start(address.text(), port);
  if (!started && current_ == socket) {
    current_ = nullptr;
    socket->detach();
    socket->transport_failed("start failed");
  }
  return started;
}

void connection_manager::drop_current(const char* reason) {
  if (game_connection* connection = current_) {
    current_ = nullptr;
    connection->detach();
    connection->close_connection(reason);
  }
}

void connection_manager::close_connection() {
  // The socket's close runs socket_disconnect at once, which shows the disconnected block and
  // forgets the socket.
  if (current_) current_->close_connection("close_connection");
  drop_current("close_connection");
}

void connection_manager::socket_closed(const game_connection* socket, const char* message) {
  if (!current_ || socket != current_) return;
  socket_disconnect(message);
}

void connection_manager::socket_disconnect(const char* message) {
  owner_.disconnect_with_message(message ? message : "Connection to server closed.\n");
  if (!current_) {
    if (debug_level > 0) log_printf("Error in socket_disconnect(), no connection available?\n");
    return;
  }
  drop_current("socket_disconnect");
}

void connection_manager::forget(const game_connection* socket) {
  if (socket == current_) current_ = nullptr;
}

void connection_manager::send_command(const char* text) {
  if (!current_) {
    if (debug_level > 0) log_printf("Error in send_command(), no connection available?\n");
    return;
  }
  current_->send_command_line(text ? text : "(null)");
}

bool connection_manager::is_connected() const { return current_ && current_->is_connected(); }

int connection_manager::get_latency(int* observed, int* observed_average, int* peer, int* peer_average) {
  *observed = *observed_average = *peer = *peer_average = 0;
  if (!is_connected()) return 0;
  return current_->get_latency(observed, observed_average, peer, peer_average);
}

void connection_manager::send_version_info() {
  if (current_) current_->send_version_info(identity_);
}

void connection_manager::process_received_text(const char* bytes, int length) {
  if (current_) current_->parse_received_text(parser_, bytes, length);
}
