/*
 * Runs one outgoing or accepted registry connection through its life. start_connection opens a
 * non-blocking IPv4 connect. The read pass then calls read_fd, which by state either polls the
 * pending connect, continues the TLS handshake or hands reading to the subclass's read_connected.
 * connect_completed decides whether a TLS handshake runs before the socket counts as connected.
 * The write pass sends at most one frame per call, and a frame that is not finished waits in
 * requeued_frame. Both ways of closing set close_deadline and drop the state to unconnected, with
 * the closing flag guarding against re-entry.
 */
#include "net/socket_writeable.h"

#include <arpa/inet.h>

#include <cstdio>

#include "core/clock.h"
#include "core/log.h"
#include "net/network_errors.h"
#include "net/socket_registry.h"
#include "net/tls_context.h"

// These totals are summed over every socket of this class and are raised in write_fd next to the
// per-socket counters.
uint64_t krel_server_socket_writeable::total_frames_written = 0;
uint64_t krel_server_socket_writeable::total_bytes_written = 0;

// tls_capable is fixed here. It decides, in connect_completed and start_accepted, whether a TLS
// handshake runs before the connection counts as connected.
krel_server_socket_writeable::krel_server_socket_writeable(int peer_port, bool tls_capable)
    : krel_server_socket(kind_writeable) {
  port = peer_port;
  tls_capable_ = tls_capable;
}

// A frame still held for a partial write is released here; requeued_frame is the only frame this
// class keeps between passes.
krel_server_socket_writeable::~krel_server_socket_writeable() {
  socket_buffer_release(requeued_frame);
  requeued_frame = nullptr;
}

void krel_server_socket_writeable::report_connection_accepted() {
  socket_trace(this, "krel_server_socket_writeable::report_connection_accepted()");
}

// The base versions of the success and failure hooks only give a notice that no handler exists; a
// subclass overrides them to learn how the connection start ended.
void krel_server_socket_writeable::start_connection_success() {
  library_code_notify("Error in krel_server_socket_writeable::start_connection_success(), no handler defined.", krel_notice_softfail, krel_subsystem_server_socket);
}

void krel_server_socket_writeable::start_connection_failed(const char*) {
  library_code_notify("Error in krel_server_socket_writeable::start_connection_failed(), no handler defined.", krel_notice_softfail, krel_subsystem_server_socket);
}

// Sets all four outputs and the result to 0; a subclass that measures latency overrides it.
int krel_server_socket_writeable::get_latency(int* own, int* own_average, int* peer, int* peer_average) {
  *own = *own_average = *peer = *peer_average = 0;
  return 0;
}

// Returns 1 when the connect finished or is still under way, and 0 when it failed. The state is
// reset first, so a bad port or a failed socket creation leaves the socket unconnected.
int krel_server_socket_writeable::start_connection(const char* address_text, int peer_port) {
  state = state_unconnected;
  if (peer_port <= 0) {
    library_code_notify("Invalid port number passed in to start_connection()", krel_notice_softfail, krel_subsystem_server_socket);
    return 0;
  }
  if (!network_socket.create()) {
    library_code_notify("Error allocating socket in start_connection()", krel_notice_hardfail, krel_subsystem_server_socket);
    library_code_notify("This is a critical error, please notify coder!", krel_notice_hardfail, krel_subsystem_server_socket);
    return 0;
  }
  // The address text is kept for the TLS peer check and for failure reports. A null address
  // becomes empty text, which inet_pton rejects.
  std::snprintf(peer_address_text, sizeof peer_address_text, "%s", address_text ? address_text : "");
  if (!network_socket.set_nonblocking()) {
    library_code_notify("Warning, unable to set non-blocking flag on new connecting socket.", krel_notice_softfail, krel_subsystem_server_socket);
  }
  peer_address = sockaddr_in{};
  peer_address.sin_family = AF_INET;
  peer_address.sin_port = htons(static_cast<uint16_t>(peer_port));
  // Text that is not a dotted IPv4 address gives INADDR_NONE rather than failing here, and the
  // connect then reports the outcome.
  if (inet_pton(AF_INET, peer_address_text, &peer_address.sin_addr) != 1) peer_address.sin_addr.s_addr = INADDR_NONE;
  state = state_connecting;
  int result = network_socket.connect(peer_address);
  if (result == 0 || result == krel_net_is_connected) {
    connect_completed();
    socket_trace(this, "krel_server_socket_writeable::start_connection() - success");
    return 1;
  }
  // A retryable error or krel_net_already means the connect is pending, and read_fd polls it
  // through check_connection. For example, loop second 1000 plus 10 gives a deadline of 1010.
  if (is_retryable_error(result) || result == krel_net_already) {
    socket_trace(this, "krel_server_socket_writeable::start_connection() - in progress");
    connect_deadline = loop_clock.seconds + connect_timeout_seconds;
    return 1;
  }
  // The trace text is formatted only when tracing is on.
  if (socket_tracing_on()) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Error in krel_server_socket_writeable::start_connection() - got non-retryable error '%s'.",
                  network_error_name(result));
    socket_trace(this, text);
  }
  return 0;
}

// Both connect paths end here. A TLS-capable socket stays in the handshake state until
// ssl_try_connect finishes, so start_connection_success comes only after the handshake.
void krel_server_socket_writeable::connect_completed() {
  if (tls_capable_) {
    start_ssl_connect();
  } else {
    state = state_connected;
    start_connection_success();
  }
}

// The deadline is tested before connect is repeated. With a deadline of 1010, the check at second
// 1010 fails the start as timed out. Calling connect again on the non-blocking socket reports
// whether it finished, is still pending or failed.
void krel_server_socket_writeable::check_connection() {
  if (loop_clock.seconds >= connect_deadline) {
    socket_trace(this, "krel_server_socket_writeable::check_connection() - timed out");
    start_connection_failed("connection start timed out");
    return;
  }
  int result = network_socket.connect(peer_address);
  if (result == 0 || result == krel_net_is_connected) {
    connect_completed();
  } else if (is_retryable_error(result) || result == krel_net_already) {
    return;
  } else {
    socket_trace(this, "krel_server_socket_writeable::check_connection() - failed");
    start_connection_failed(network_error_name(result));
  }
}

void krel_server_socket_writeable::read_fd() {
  // Once a close deadline is set, the socket takes no more reads in any state.
  if (close_deadline != 0) return;
  switch (state) {
    case state_connecting:
      check_connection();
      break;
    case state_tls_handshake:
      ssl_try_connect();
      break;
    case state_connected:
      read_connected();
      break;
    // An unconnected socket, or any other state value, only gives a notice here.
    default: {
      char text[128];
      std::snprintf(text, sizeof text, "Error in read_fd(), read on unconnected socket?  Socket state %d.", state);
      library_code_notify(text, krel_notice_softfail, krel_subsystem_server_socket);
    }
  }
}

// An interrupted call is not treated as a failure, and the next pass reads again. Any other code
// closes the connection at once, with the error name and number as the reason.
void krel_server_socket_writeable::fail_read(int code) {
  if (code == krel_net_interrupted) return;
  char reason[160];
  std::snprintf(reason, sizeof reason, "%s (ret %d)", network_error_name(code), code);
  transport_failed(reason);
}

// Returns the number of bytes read, or 0 when nothing was read. A 0 from receive means the peer
// closed, so the transport is failed; negative codes go to fail_read.
int krel_server_socket_writeable::read_fd_raw(void* buffer, int size) {
  if (ssl) return read_fd_raw_tls(buffer, size);
  int count = network_socket.receive(buffer, static_cast<size_t>(size));
  if (count > 0) {
    ++reads;
    bytes_read += static_cast<uint32_t>(count);
    return count;
  }
  if (count == 0) {
    transport_failed("read fail");
    return 0;
  }
  fail_read(count);
  return 0;
}

// Only one frame can be held. A second one is released with a notice, and the held frame stays
// next in line.
void krel_server_socket_writeable::requeue_outgoing_frame(krel_socket_buffer* frame) {
  if (requeued_frame) {
    library_code_notify(
        "Error in krel_server_socket_writeable::requeue_outgoing_frame(), requeued_packet was not null?", krel_notice_softfail, krel_subsystem_server_socket);
    socket_buffer_release(frame);
    return;
  }
  requeued_frame = frame;
}

// pre_write_failure is asked first, so a connection that must fail sends nothing more. A held
// frame goes out before any new one, which keeps the output in order. A positive try_write result
// puts the frame back for the next pass.
void krel_server_socket_writeable::write_fd() {
  if (const char* reason = pre_write_failure()) {
    transport_failed(reason);
    return;
  }
  if (state == state_tls_handshake) {
    ssl_try_connect();
    return;
  }
  // A connect finishing between the input pass and this pass is taken up by the next input pass,
  // so nothing is written on a connection whose handshake has not run.
  if (state == state_connecting) return;
  krel_socket_buffer* frame = requeued_frame;
  requeued_frame = nullptr;
  if (!frame) frame = next_outgoing_frame();
  if (frame) {
    int result = frame->try_write(ssl, network_socket);
    if (result > 0) {
      requeue_outgoing_frame(frame);
      return;
    }
    if (result < 0) transport_failed("write failed");
    ++frames_written;
    bytes_written += static_cast<uint32_t>(frame->length);
    ++total_frames_written;
    total_bytes_written += static_cast<uint64_t>(frame->length);
    socket_buffer_release(frame);
    return;
  }
  // When there is nothing to send and a delayed close still has time left, the output is drained,
  // so mark_outqueue_empty ends the connection now instead of waiting for the deadline.
  if (close_deadline != 0 && close_deadline > loop_clock.seconds) mark_outqueue_empty();
}

// closing stops re-entry: if the subclass's do_delayed_close calls close_delayed or
// transport_failed, that call returns at once. The flag is cleared afterwards, so a later close
// runs again.
void krel_server_socket_writeable::close_delayed(const char* reason) {
  socket_trace(this, "krel_server_socket_writeable::close_delayed()");
  if (closing) {
    socket_trace(this, "krel_server_socket_writeable::close_delayed() - ignoring recursive close notification");
    return;
  }
  closing = true;
  do_delayed_close(reason);
  closing = false;
}

void krel_server_socket_writeable::do_delayed_close(const char*) {
  socket_trace(this, "krel_server_socket_writeable::do_delayed_close()");
  // The deadline only ever moves earlier. At second 1000, an existing deadline of 1003 is kept,
  // while an unset 0 becomes 1010.
  int64_t deadline = loop_clock.seconds + delayed_close_seconds;
  if (close_deadline == 0 || close_deadline > deadline) close_deadline = deadline;
  state = state_unconnected;
}

void krel_server_socket_writeable::transport_failed(const char* reason) {
  if (socket_tracing_on()) {
    char text[400];
    std::snprintf(text, sizeof text, "krel_server_socket_writeable::transport_failed() - reason '%s'.",
                  reason ? reason : "(null)");
    socket_trace(this, text);
  }
  // The same re-entry guard as in close_delayed, shared through the one closing flag.
  if (closing) {
    socket_trace(this, "krel_server_socket_writeable::transport_failed() - ignoring recursive close notification");
    return;
  }
  closing = true;
  do_transport_failed_close(reason);
  closing = false;
}

void krel_server_socket_writeable::do_transport_failed_close(const char*) {
  socket_trace(this, "krel_server_socket_writeable::do_transport_failed_close()");
  // The deadline is the current second, so the next read pass closes the socket without waiting
  // for output.
  close_deadline = loop_clock.seconds;
  state = state_unconnected;
}

void close_all_sockets_now() {
  // Walks every registered socket in the list, whatever its class.
  for (krel_server_socket* socket = krel_server_socket::socket_list_head; socket; socket = socket->next) {
    socket->close_deadline = loop_clock.seconds;
  }
  // A deadline of 0 means "none", so a clock at 0 would keep the sockets; tests start at real time.
  read_sockets();
  run_destruct_chain();
}
