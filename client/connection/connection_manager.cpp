#include "client/connection/connection_manager.h"

#include <arpa/inet.h>

#include "client/connection/rpc_socket.h"
#include "client/connection/ssl_socket.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/text_utils.h"
#include "krel_mud/client_interface/vmo_rpc_socket_generic.pb.h"
#include "net/name_cache.h"

connection_manager::connection_manager(connection_owner& owner, telnet_parser_sink& parser_sink)
    : owner_(owner), parser_(parser_sink) {}

connection_manager::~connection_manager() {
  if (rpc_socket* socket = rpc_socket_) {
    rpc_socket_ = nullptr;
    socket->detach();
    socket->close_delayed("connection manager gone");
  }
  if (ssl_socket* socket = ssl_socket_) {
    ssl_socket_ = nullptr;
    socket->detach();
    socket->close_delayed("connection manager gone");
  }
}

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

int connection_manager::start_ordinary_ssl_connect(const char* host, int port) {
  if (rpc_socket_ || ssl_socket_) {
    if (debug_level > 0) log_printf("Error in start_ordinary_ssl_connect(), connection already in progress?\n");
    return 0;
  }
  krel_string_buffer address;
  if (!socket_helper_do_dns_lookup(host, address)) return 0;
  parser_.reset_parser();
  ssl_socket_ = new ssl_socket(this);
  ssl_socket_->set_tls_host_name(tls_host_name_);
  ssl_socket_->set_tls_verify(tls_verify_);
  ssl_socket* socket = ssl_socket_;
  int started = socket->start_connection(address.text(), port);
  if (!started && ssl_socket_ == socket) {
    // Nothing will ever report on a socket whose start failed at once: let the registry have it.
    ssl_socket_ = nullptr;
    socket->detach();
    socket->transport_failed("start failed");
  }
  return started;
}

int connection_manager::start_rpc_connect(const char* host, int port) {
  if (rpc_socket_ || ssl_socket_) {
    if (debug_level > 0) log_printf("Error in start_rpc_connect(), connection already in progress?\n");
    return 0;
  }
  krel_string_buffer address;
  if (!socket_helper_do_dns_lookup(host, address)) return 0;
  rpc_socket_ = new rpc_socket(this, client_key_, root_key_);
  rpc_socket_->set_tls_host_name(tls_host_name_);
  rpc_socket_->set_tls_verify(tls_verify_);
  rpc_socket* socket = rpc_socket_;
  int started = socket->start(address.text(), port);
  if (!started && rpc_socket_ == socket) {
    rpc_socket_ = nullptr;
    socket->detach();
    socket->transport_failed("start failed");
  }
  return started;
}

void connection_manager::close_connection() {
  // The socket's close runs socket_disconnect at once, which shows the disconnected block and
  // forgets the socket.
  if (rpc_socket_) {
    rpc_socket_->close_delayed("close_connection");
  } else if (ssl_socket_) {
    ssl_socket_->close_delayed("close_connection");
  }
  if (rpc_socket_) {
    rpc_socket_->detach();
    rpc_socket_ = nullptr;
  }
  if (ssl_socket_) {
    ssl_socket_->detach();
    ssl_socket_ = nullptr;
  }
}

void connection_manager::socket_closed(const void* socket, const char* message) {
  if (socket != rpc_socket_ && socket != ssl_socket_) return;
  socket_disconnect(message);
}

void connection_manager::socket_disconnect(const char* message) {
  owner_.disconnect_with_message(message ? message : "Connection to server closed.\n");
  if (rpc_socket* socket = rpc_socket_) {
    rpc_socket_ = nullptr;
    socket->detach();
    socket->close_delayed("socket_disconnect");
  } else if (ssl_socket* socket = ssl_socket_) {
    ssl_socket_ = nullptr;
    socket->detach();
    socket->close_delayed("socket_disconnect");
  } else if (debug_level > 0) {
    log_printf("Error in socket_disconnect(), no connection available?\n");
  }
}

void connection_manager::forget(const void* socket) {
  if (socket == rpc_socket_) rpc_socket_ = nullptr;
  if (socket == ssl_socket_) ssl_socket_ = nullptr;
}

void connection_manager::send_command(const char* text) {
  if (rpc_socket_) {
    krel_string_buffer line;
    line.append(text ? text : "(null)").append("\n");
    krel_client_rpc::text_block block;
    block.set_text(line.text(), static_cast<size_t>(line.length()));
    rpc_socket_->interface.tx_send_packet("text_block", block);
  } else if (ssl_socket_) {
    ssl_socket_->write_text(text);
    ssl_socket_->write_text("\n");
  } else if (debug_level > 0) {
    log_printf("Error in send_command(), no connection available?\n");
  }
}

bool connection_manager::is_connected() const {
  if (rpc_socket_) return rpc_socket_->state == krel_server_socket_writeable::state_connected;
  if (ssl_socket_) return ssl_socket_->state == krel_server_socket_writeable::state_connected;
  return false;
}

int connection_manager::get_latency(int* observed, int* observed_average, int* peer, int* peer_average) {
  *observed = *observed_average = *peer = *peer_average = 0;
  if (!is_connected()) return 0;
  if (rpc_socket_) return rpc_socket_->get_latency(observed, observed_average, peer, peer_average);
  return ssl_socket_->get_latency(observed, observed_average, peer, peer_average);
}

void connection_manager::send_version_info() {
  if (rpc_socket_) {
    krel_client_rpc::version_info version;
    version.set_client_version(connection_client_version_text);
    version.set_client_uuid(identity_);
    version.set_client_protocol(connection_client_protocol);
    rpc_socket_->interface.tx_send_packet("versioninfo", version);
  } else if (ssl_socket_) {
    krel_string_buffer line;
    line.append("_tavik ").append(identity_).append(" ").append(connection_client_version_text);
    send_command(line.text());
  }
}

void connection_manager::process_received_text(const char* bytes, int length) {
  if (rpc_socket_) {
    parser_.process_tagged_rx_text(bytes, length);
  } else {
    parser_.process_plain_rx_text(bytes, length);
  }
}
