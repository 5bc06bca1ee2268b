/*
 * Connects one server socket to the connection manager. read_connected gathers raw bytes into a
 * fixed receive buffer, and process_input later hands the whole buffered run to the manager and
 * empties it. Outgoing text and bytes collect in an owned filter accumulator, and
 * next_outgoing_frame draws frames from it; an overflow there makes pre_write_failure report a
 * failure. Closes, connection results and destruction are each reported to the manager while one
 * is set.
 */
#include "client/connection/ssl_socket.h"

#include "client/connection/connection_manager.h"
#include "client/connection/telnet_protocol_parser.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "net/filter_chain_output.h"
#include "net/server_socket.h"

ssl_socket::ssl_socket(connection_manager* manager)
    : krel_server_socket_writeable(0, true), manager_(manager), output_(new krel_server_socket_filter_accumulator) {}

// The manager is told before the accumulator that the constructor made, and this socket owns, is
// freed.
ssl_socket::~ssl_socket() {
  if (manager_) manager_->forget(this);
  delete output_;
}

void ssl_socket::read_connected() {
  // A full buffer leaves the rest in the TLS connection until the next input pass has parsed it.
  if (receive_count_ >= receive_buffer_size) return;
  int count = read_fd_raw(receive_buffer_ + receive_count_, receive_buffer_size - receive_count_);
  if (count > 0) receive_count_ += count;
}

void ssl_socket::process_input() {
  if (state != state_connected || receive_count_ <= 0) return;
  // The count is reset before the manager runs, so each buffered byte is handed on once and the
  // next read fills the buffer from its front.
  int count = receive_count_;
  receive_count_ = 0;
  if (manager_) manager_->process_received_text(receive_buffer_, count);
}

void ssl_socket::tick_second() {
  // The counter must exceed the interval, so with an interval of 30 the keepalive goes out on the
  // 31st tick, and counting then starts again from zero.
  if (++seconds_since_keepalive_ > keepalive_interval_seconds) {
    static const unsigned char keepalive[3] = {255, 253, 63};  // IAC DO 63
    write_bytes(keepalive, sizeof keepalive);
    seconds_since_keepalive_ = 0;
  }
}

// A null text is sent as the literal "(null)" rather than dropped.
int ssl_socket::write_text(const char* text) { return output_->write_text(text ? text : "(null)"); }

int ssl_socket::write_byte(unsigned char byte) { return output_->write_byte(byte); }

int ssl_socket::write_bytes(const void* data, int length) {
  // Null data or a zero length writes nothing and returns 0.
  if (!data || length == 0) return 0;
  return output_->write_bytes(data, length);
}

void ssl_socket::do_delayed_close(const char* reason) {
  socket_trace(this, "ssl_socket::do_delayed_close() - do_delayed_close on writeable socket");
  krel_server_socket_writeable::do_delayed_close(reason);
  if (manager_) manager_->socket_closed(this, nullptr);
}

void ssl_socket::do_transport_failed_close(const char* reason) {
  socket_trace(this, "ssl_socket::do_transport_failed_close() - do_failed_transport_close on writeable socket");
  krel_server_socket_writeable::do_transport_failed_close(reason);
  if (manager_) manager_->socket_closed(this, nullptr);
}

void ssl_socket::start_connection_success() {
  if (manager_) manager_->owner().socket_update_start_connection_status(connection_progress::ready);
}

void ssl_socket::start_connection_failed(const char* reason) {
  // The owner hears the reason only when one is given; the failed status is reported either way
  // before the transport is failed.
  if (manager_ && reason) manager_->owner().attempt_failed(reason);
  if (manager_) manager_->owner().socket_update_start_connection_status(connection_progress::failed);
  transport_failed(nullptr);
}

const char* ssl_socket::pre_write_failure() {
  if (output_->overflowed()) {
    library_code_notify("Error in ssl_socket, disconnecting due to write overflow.", krel_notice_softfail, krel_subsystem_server_socket);
    return "write overflow";
  }
  return nullptr;
}

krel_socket_buffer* ssl_socket::next_outgoing_frame() { return next_frame_from_filter_chain(output_, output_); }

void ssl_socket::send_command_line(const char* text) {
  // Each command goes out as two writes to the accumulator: its text, then a newline.
  write_text(text);
  write_text("\n");
}

void ssl_socket::send_version_info(const char* identity) {
  krel_string_buffer line;
  line.append("_tavik ").append(identity).append(" ").append(connection_client_version_text);
  send_command_line(line.text());
}

void ssl_socket::parse_received_text(telnet_protocol_parser& parser, const char* bytes, int length) {
  parser.process_plain_rx_text(bytes, length);
}
