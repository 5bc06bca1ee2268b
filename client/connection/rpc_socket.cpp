/*
 * Connects the client's RPC socket to its connection manager and, through the manager, to the
 * manager's owner. Progress goes to the owner in steps: connected at the transport, ready once the
 * channel callback succeeds, and then the message receivers are registered. Keepalive results
 * drive the latency display, the lag warnings and the timeout close. Every close ends in closed(),
 * which hands the manager the stored reason.
 */
#include "client/connection/rpc_socket.h"

#include "client/connection/connection_manager.h"
#include "client/connection/telnet_protocol_parser.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "krel_mud/client_interface/vmo_rpc_socket_generic.pb.h"
#include "net/server_socket.h"

// The status callback is fixed here, so every socket made this way reports through
// rpc_channel_connected_callback.
rpc_socket::rpc_socket(connection_manager* manager, const krk* client_key, const krk* root_key)
    : krel_server_rpc_socket(0, client_key, role_client, &rpc_channel_connected_callback, root_key),
      manager_(manager) {}

rpc_socket::~rpc_socket() {
  // Skipped when the socket was detached, because detach() leaves manager_ null.
  if (manager_) manager_->forget(this);
}

void rpc_socket::do_delayed_close(const char* reason) {
  socket_trace(this, "rpc_socket::do_delayed_close() - do_delayed_close on rpc socket");
  // The base close runs first and the manager is told afterwards.
  krel_server_rpc_socket::do_delayed_close(reason);
  closed();
}

void rpc_socket::do_transport_failed_close(const char* reason) {
  socket_trace(this, "rpc_socket::do_transport_failed_close() - do_failed_transport_close on rpc socket");
  krel_server_rpc_socket::do_transport_failed_close(reason);
  closed();
}

void rpc_socket::closed() {
  const char* reason = disconnect_reason;
  // The reason is cleared as it is read, so a later close reports null instead of repeating it.
  disconnect_reason = nullptr;
  if (manager_) manager_->socket_closed(this, reason);
}

// TCP and TLS are up; the channel's negotiation and authentication follow.
void rpc_socket::start_connection_success() {
  if (manager_) manager_->owner().socket_update_start_connection_status(connection_progress::connected);
}

void rpc_socket::start_connection_failed(const char* reason) {
  if (manager_ && reason) manager_->owner().attempt_failed(reason);
  if (manager_) manager_->owner().socket_update_start_connection_status(connection_progress::failed);
  // After the failure is reported, the transport is failed with no reason of its own.
  transport_failed(nullptr);
}

void rpc_socket::keepalive_result(int failed, int own_latency, int, int, int) {
  if (failed) {
    ++keepalive_failures;
    // Failures count in a row. The first and second each show a lag warning; at the third the
    // count is 3, above 2, and the socket closes.
    if (keepalive_failures <= tolerated_keepalive_failures) {
      if (manager_) manager_->owner().show_network_lag_warning();
      return;
    }
    // The reason is stored before the transport fails; closed() later reads it and clears it.
    disconnect_reason = "Network connection timed out.";
    transport_failed("rpc keepalive timeout");
    return;
  }
  if (manager_) manager_->owner().show_latency(own_latency);
  // One successful keepalive resets the run of failures.
  keepalive_failures = 0;
}

void rpc_channel_connected_callback(krel_server_rpc_socket* base, const char* server_user_name,
                                    const char* failure_reason) {
  // The cast relies on every socket that uses this callback being an rpc_socket.
  auto* socket = static_cast<rpc_socket*>(base);
  if (failure_reason) {
    if (debug_level > 0) log_printf("rpc_channel_connected_callback reported connect fail, reason '%s'\n", failure_reason);
    // The owner hears the channel's own failure text first, then "connection failed" through
    // start_connection_failed().
    if (connection_manager* manager = socket->manager()) manager->owner().attempt_failed(failure_reason);
    socket->start_connection_failed("connection failed");
    return;
  }
  if (debug_level > 0)
    log_printf("Client got server username '%s'\n", server_user_name ? server_user_name : "(null)");
  connection_manager* manager = socket->manager();
  if (!manager) return;
  // Ready is reported before the receivers are registered, and nothing happens after a detach.
  manager->owner().socket_update_start_connection_status(connection_progress::ready);
  manager->owner().register_rpc_receivers(*socket);
}

void rpc_socket::send_command_line(const char* text) {
  krel_string_buffer line;
  // A newline ends each command, and the text is sent with its length as one text_block.
  line.append(text).append("\n");
  krel_client_rpc::text_block block;
  block.set_text(line.text(), static_cast<size_t>(line.length()));
  interface.tx_send_packet("text_block", block);
}

void rpc_socket::send_version_info(const char* identity) {
  krel_client_rpc::version_info version;
  version.set_client_version(connection_client_version_text);
  version.set_client_uuid(identity);
  version.set_client_protocol(connection_client_protocol);
  interface.tx_send_packet("versioninfo", version);
}

void rpc_socket::parse_received_text(telnet_protocol_parser& parser, const char* bytes, int length) {
  parser.process_tagged_rx_text(bytes, length);
}
