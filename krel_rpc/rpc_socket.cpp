/*
 * Bridges one registry socket to an authenticated RPC channel and its interface. Raw reads land in
 * a shared static buffer and go into the channel's receive side, bounded by the space it reports.
 * process_input pumps whole frames to the interface, and next_outgoing_frame drains the channel's
 * transmit side into pooled frames. The channel's verdict, a failed connect and a failure seen
 * before writing all funnel through deliver_status, which reports at most once until start clears
 * the flag. Both close paths shut the interface down before the base class closes.
 */
#include "krel_rpc/rpc_socket.h"

#include <algorithm>

#include "core/log.h"
#include "krel_rpc/frame_pump.h"
#include "krel_rpc/rpc_notify.h"

namespace {
// One read buffer for every RPC socket: reads happen one socket at a time on the GUI thread.
unsigned char read_buffer[krel_server_rpc_socket::read_chunk_size];
}  // namespace

krel_server_rpc_socket::krel_server_rpc_socket(int peer_port, const krk* key_set, int role,
                                               krel_rpc_socket_status_callback status_callback, const krk* root_key)
    : krel_server_socket_writeable(peer_port, true),
      channel(key_set, root_key, role),
      status_callback_(status_callback) {
  // The thunks recover this socket from user_data, so the channel and the interface call back into
  // the object that holds them.
  channel.set_status_callback(&krel_server_rpc_socket::channel_status_thunk, this);
  interface.set_keepalive_callback(&krel_server_rpc_socket::keepalive_thunk, this);
}

// The members go in reverse order of declaration: channel first, then the interface (which
// destroys its handlers and any transactions still pending), then the base.
krel_server_rpc_socket::~krel_server_rpc_socket() = default;

const char* krel_server_rpc_socket::display_name() { return channel.peer_name(); }

int krel_server_rpc_socket::start(const char* address_text, int peer_port) {
  status_delivered_ = false;
  return start_connection(address_text, peer_port);
}

void krel_server_rpc_socket::read_connected() {
  int space = channel.rx_space_available();
  // A negative space reads a full 262144-byte chunk, and a positive space caps the read, so space
  // 1000 reads at most 1000 bytes. Zero space skips the read entirely, leaving the bytes in the
  // connection until the channel has room.
  int want = (space < 0 || space > read_chunk_size) ? read_chunk_size : space;
  if (want <= 0) return;
  int count = read_fd_raw(read_buffer, want);
  if (count > 0) channel.rx_store_bytes(read_buffer, count);
}

void krel_server_rpc_socket::process_input() { krel_rpc_pump_frames(channel, interface); }

void krel_server_rpc_socket::tick_second() {
  // The interface's once-a-second duty runs only while no close is pending.
  if (close_deadline == 0) interface.tick();
}

int krel_server_rpc_socket::write_text(const char* text) {
  // All output goes through the channel's framed transmit side, so a plain text write is only
  // reported and nothing is queued. The 0 returned tells the caller no bytes were taken.
  krel_rpc_notify_text(4, krel_subsystem_rpc_socket,
                       std::string("Error in krel_server_rpc_socket, write() should never be called.  String '") +
                           (text ? text : "(null)") + "'.");
  return 0;
}

void krel_server_rpc_socket::do_delayed_close(const char* reason) {
  if (debug_level > 2)
    log_printf("krel_server_rpc_socket::do_delayed_close(), reason '%s'.\n", reason ? reason : "(null)");
  // The interface is shut down first, while the channel and the socket still exist, and only then
  // does the base class close.
  interface.shutdown();
  krel_server_socket_writeable::do_delayed_close(reason);
}

void krel_server_rpc_socket::do_transport_failed_close(const char* reason) {
  if (debug_level > 2)
    log_printf("krel_server_rpc_socket::do_transport_failed_close(), reason '%s'.\n", reason ? reason : "(null)");
  interface.shutdown();
  krel_server_socket_writeable::do_transport_failed_close(reason);
}

// Success is told only once the channel has authenticated the peer.
void krel_server_rpc_socket::start_connection_success() {}

void krel_server_rpc_socket::start_connection_failed(const char* reason) {
  deliver_status(reason ? reason : "(unknown from start_connection_failed)");
}

int krel_server_rpc_socket::get_latency(int* own, int* own_average, int* peer, int* peer_average) {
  *own = interface.own_latency();
  *own_average = interface.own_average();
  *peer = interface.peer_latency();
  *peer_average = interface.peer_average();
  // Only the socket's own figures decide the result. Own 0 and average 0 with a peer latency of 40
  // still give 0.
  return (*own != 0 || *own_average != 0) ? 1 : 0;
}

const char* krel_server_rpc_socket::pre_write_failure() {
  // Only the first failure is recorded; later calls return the stored text without asking the
  // channel again.
  if (!has_failure_) {
    if (const char* text = channel.failure_text()) {
      // Asking the channel may have delivered the status already, remembering the same text.
      if (!has_failure_) remember_failure(text);
      krel_rpc_notify_text(2, krel_subsystem_rpc_socket,
                           std::string("Warning in krel_server_rpc_socket, connect failed, reason '") + failure_ + "'.");
      // A channel that failed without a verdict (a key it cannot use, a broken frame before the
      // exchange ended) still ends the attempt: the owner hears of it like any other failure.
      if (!status_delivered_) deliver_status(failure_.c_str());
    }
  }
  return has_failure_ ? failure_.c_str() : nullptr;
}

krel_socket_buffer* krel_server_rpc_socket::next_outgoing_frame() {
  krel_socket_buffer* frame = socket_buffer_take();
  if (!frame) return nullptr;
  // One frame carries at most 15996 bytes. An empty transmit side gives the frame back to the
  // pool, so the caller sees null.
  int count = channel.tx_get_bytes(frame->data, 15996);
  if (count <= 0) {
    socket_buffer_release(frame);
    return nullptr;
  }
  // The count is at most 15996, so it fits the int16_t length.
  frame->length = static_cast<int16_t>(count);
  return frame;
}

void krel_server_rpc_socket::keepalive_result(int failed, int, int, int, int) {
  // The latency figures are ignored here; a failed keepalive fails the transport with a fixed
  // reason.
  if (failed) transport_failed("rpc keepalive timeout");
}

void krel_server_rpc_socket::remember_failure(const char* text) {
  // A null text is stored as "(null)", so the failure flag always comes with printable text.
  failure_ = text ? text : "(null)";
  has_failure_ = true;
}

void krel_server_rpc_socket::deliver_status(const char* failure) {
  const char* peer = channel.peer_name();
  // A second verdict in the same attempt is only reported, with both failure texts and the peer,
  // and never reaches the owner.
  if (status_delivered_) {
    krel_rpc_notify_text(4, krel_subsystem_rpc_socket,
                         std::string("Error in krel_server_rpc_socket, reentry of status callback, fail string '") +
                             (failure ? failure : "(null)") + "', last fail string '" +
                             (has_failure_ ? failure_ : "(null)") + "', peer '" + (peer ? peer : "(null)") + "'.");
    return;
  }
  status_delivered_ = true;
  // The earliest failure is kept in failure_. A later one is still passed to the callback as given
  // but does not replace it.
  if (failure && !has_failure_) remember_failure(failure);
  // With a callback, the owner decides what happens to the socket. Without one, a failure fails
  // the transport and a success is closed with a delay, since nothing would take the connection.
  if (status_callback_) {
    status_callback_(this, peer, failure);
    return;
  }
  if (failure) {
    krel_rpc_notify_text(2, krel_subsystem_rpc_socket,
                         std::string("Warning in krel_server_rpc_socket, connect failed, reason '") + failure_ +
                             "', no handler specified so closing socket.");
    transport_failed(failure_.c_str());
  } else {
    krel_rpc_notify_text(2, krel_subsystem_rpc_socket,
                         std::string("Warning in krel_server_rpc_socket, connect success, peer '") +
                             (peer ? peer : "(null)") + "', but no handler specified so closing socket.");
    close_delayed("no handler specified");
  }
}

void krel_server_rpc_socket::channel_status_thunk(krel_rpc_channel_authenticated*, void* user_data,
                                                  const char* failure) {
  static_cast<krel_server_rpc_socket*>(user_data)->deliver_status(failure);
}

void krel_server_rpc_socket::keepalive_thunk(void* user_data, int failed, int own_latency, int own_average,
                                             int peer_latency, int peer_average) {
  static_cast<krel_server_rpc_socket*>(user_data)->keepalive_result(failed, own_latency, own_average, peer_latency,
                                                                    peer_average);
}
