/*
 * Keeps the process-wide list of server sockets and runs the main loop's passes over it. Each pass
 * rebuilds one shared poll table, records each socket's slot in poll_slot, polls with a zero
 * timeout, then walks the list again to call handlers. read_sockets unlinks sockets whose close
 * deadline has passed and destroys them at once, or parks referenced ones on the destruct chain
 * that write_sockets empties at its end. The static list and counters are used without locks, so
 * every pass must run on the same thread.
 */
#include "net/socket_registry.h"

#include <poll.h>

#include <cstdio>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "net/network_errors.h"
#include "net/server_socket.h"
#include "net/socket_writeable.h"

krel_server_socket* krel_server_socket::socket_list_head = nullptr;
int krel_server_socket::socket_count = 0;
krel_server_socket* krel_server_socket::destruct_chain_head = nullptr;
int krel_server_socket::in_destruct = 0;
bool krel_server_socket::trace_sockets = false;
bool krel_server_socket::trace_socket_details = false;

namespace {

// poll() stands in for select() over fixed sets of 64: the table grows with the registry and is
// reused, so a steady registry allocates nothing per pass.
std::vector<pollfd> poll_table;
// Counts poll system calls, retries included, for socket_poll_call_count.
long poll_calls = 0;

void add_to_poll_table(krel_server_socket* socket, short events) {
  socket->poll_slot = static_cast<int>(poll_table.size());
  poll_table.push_back(pollfd{socket->network_socket.handle(), events, 0});
}

// Returns 1 when the poll ran (or had nothing to do), 0 after a failure notice.
int poll_table_now(const char* pass_failure) {
  // An empty table skips the system call and counts as success.
  if (poll_table.empty()) return 1;
  for (;;) {
    ++poll_calls;
    // A zero timeout only samples readiness, so a pass never blocks; an interrupted call is
    // repeated.
    int result = ::poll(poll_table.data(), poll_table.size(), 0);
    if (result >= 0) return 1;
    int code = last_network_error();
    if (code == krel_net_interrupted) continue;
    char text[256];
    std::snprintf(text, sizeof text, "Error in select: %s", network_error_name(code));
    library_code_notify(text, krel_notice_softfail, krel_subsystem_server_socket);
    library_code_notify(pass_failure, krel_notice_softfail, krel_subsystem_server_socket);
    return 0;
  }
}

void destroy_registered(krel_server_socket* socket) {
  // The destructor warns unless in_destruct is set, so registered sockets are deleted through
  // here.
  krel_server_socket::in_destruct = 1;
  delete socket;
  krel_server_socket::in_destruct = 0;
}

}  // namespace

bool socket_tracing_on() {
  return krel_server_socket::trace_sockets || krel_server_socket::trace_socket_details;
}

void socket_trace(krel_server_socket* socket, const char* message) {
  if (!socket_tracing_on()) return;
  char text[1200];
  if (socket) {
    std::snprintf(text, sizeof text, "SOCKET_DEBUG - (%p) '%s/%s' [%s:%d] %s", static_cast<void*>(socket),
                  socket->display_name(), socket->kind_name(), socket->peer_address_text, socket->port,
                  message);
  } else {
    std::snprintf(text, sizeof text, "SOCKET_DEBUG - %s", message);
  }
  library_code_notify(text, krel_notice_debug, krel_subsystem_server_socket);
}

krel_server_socket::krel_server_socket(int flags) : kind_flags(flags) {
  // New sockets join at the head. The destructor does not unlink, so a socket must be unlinked
  // before it is deleted.
  next = socket_list_head;
  socket_list_head = this;
  ++socket_count;
  if (socket_tracing_on()) {
    char text[256];
    std::snprintf(text, sizeof text, "SOCKET_DEBUG - (%p) [%s:%d] krel_server_socket::add_to_world()",
                  static_cast<void*>(this), peer_address_text, port);
    library_code_notify(text, krel_notice_debug, krel_subsystem_server_socket);
  }
}

krel_server_socket::~krel_server_socket() {
  if (ssl) SSL_free(ssl);
  ssl = nullptr;
  if (!in_destruct) library_code_notify("CRITICAL ERROR - SOCKET DESTRUCT OUT OF LOCK.", krel_notice_softfail, krel_subsystem_server_socket);
  network_socket.close();
}

long socket_poll_call_count() { return poll_calls; }

void read_sockets() {
  poll_table.clear();
  // Walking by the address of each link lets a socket be unlinked in place without a separate
  // previous pointer.
  krel_server_socket** link = &krel_server_socket::socket_list_head;
  while (krel_server_socket* socket = *link) {
    socket->poll_slot = -1;
    if (socket->close_deadline != 0) {
      // A deadline still in the future keeps the socket listed but not polled, so it reads no more
      // input before it closes.
      if (socket->close_deadline > loop_clock.seconds) {
        link = &socket->next;
        continue;
      }
      socket_trace(socket, "krel_server_socket::read_sockets() - closing timer 0.");
      *link = socket->next;
      --krel_server_socket::socket_count;
      // A referenced socket cannot be deleted yet. It moves to the destruct chain, reusing next,
      // and run_destruct_chain frees it once its count reaches 0.
      if (socket->reference_count > 0) {
        socket_trace(socket, "krel_server_socket::destroy_socket_already_removed() - queueing destruct.");
        socket->next = krel_server_socket::destruct_chain_head;
        krel_server_socket::destruct_chain_head = socket;
      } else {
        socket_trace(socket, "krel_server_socket::destroy_socket_already_removed() - immediate destruct.");
        destroy_registered(socket);
      }
      continue;
    }
    if (socket->network_socket.is_open()) add_to_poll_table(socket, POLLIN);
    link = &socket->next;
  }
  if (!poll_table_now("Error in read_sockets(), select call failed.")) return;

  // Sockets constructed by a handler during this walk join at the head and are not visited.
  for (krel_server_socket* socket = krel_server_socket::socket_list_head; socket; socket = socket->next) {
    if (!socket->network_socket.is_open()) continue;
    // TLS may hold decrypted bytes that the descriptor no longer shows as readable, so such
    // sockets read even without a poll result.
    if (socket->ssl && SSL_pending(socket->ssl) > 0) {
      socket->read_fd();
      continue;
    }
    if (socket->poll_slot < 0) continue;
    short revents = poll_table[socket->poll_slot].revents;
    // The error set of the old select: an invalid handle, or an error without anything to read.
    // A reset connection is readable, so its reader sees the reset as a receive error.
    bool in_error_set = (revents & POLLNVAL) || ((revents & POLLERR) && !(revents & (POLLIN | POLLHUP)));
    if (in_error_set) continue;
    // POLLHUP alone still calls read_fd, so the reader sees the end of the stream.
    if (revents & (POLLIN | POLLHUP)) socket->read_fd();
  }
}

int read_sockets_again() {
  poll_table.clear();
  for (krel_server_socket* socket = krel_server_socket::socket_list_head; socket; socket = socket->next) {
    socket->poll_slot = -1;
    // Only connected writeable sockets take part; closing, connecting and other sockets wait for
    // the next read_sockets.
    if (socket->close_deadline != 0 || !socket->is_writeable() || !socket->network_socket.is_open()) continue;
    if (static_cast<krel_server_socket_writeable*>(socket)->state != krel_server_socket_writeable::state_connected)
      continue;
    add_to_poll_table(socket, POLLIN);
  }
  // A 0 here also ends the main loop's extra reading for this iteration.
  if (poll_table.empty()) return 0;
  if (!poll_table_now("Error in read_sockets(), select call failed.")) return 0;

  int fed = 0;
  for (krel_server_socket* socket = krel_server_socket::socket_list_head; socket; socket = socket->next) {
    if (socket->poll_slot < 0 || socket->close_deadline != 0 || !socket->network_socket.is_open()) continue;
    short revents = poll_table[socket->poll_slot].revents;
    bool pending = socket->ssl && SSL_pending(socket->ssl) > 0;
    bool in_error_set = (revents & POLLNVAL) || ((revents & POLLERR) && !(revents & (POLLIN | POLLHUP)));
    // Unlike read_sockets, pending TLS data counts here only for sockets that were polled.
    if (!pending && (in_error_set || !(revents & (POLLIN | POLLHUP)))) continue;
    auto* writeable = static_cast<krel_server_socket_writeable*>(socket);
    uint32_t before = writeable->bytes_read;
    socket->read_fd();
    // A socket counts as fed only if its bytes_read moved. A readable socket whose read brought
    // nothing adds 0, and when no socket moves the result is 0.
    if (writeable->bytes_read != before) ++fed;
  }
  return fed;
}

void process_socket_input() {
  for (krel_server_socket* socket = krel_server_socket::socket_list_head; socket; socket = socket->next) {
    if (!socket->is_writeable()) continue;
    auto* writeable = static_cast<krel_server_socket_writeable*>(socket);
    // A connection still being made is checked for completion instead of having input parsed.
    if (writeable->state == krel_server_socket_writeable::state_connecting) {
      writeable->check_connection();
    } else {
      writeable->process_input();
    }
  }
}

void tick_sockets() {
  for (krel_server_socket* socket = krel_server_socket::socket_list_head; socket; socket = socket->next) {
    if (socket->is_writeable()) static_cast<krel_server_socket_writeable*>(socket)->tick_second();
  }
}

void write_sockets() {
  poll_table.clear();
  for (krel_server_socket* socket = krel_server_socket::socket_list_head; socket; socket = socket->next) {
    socket->poll_slot = -1;
    if (socket->is_writeable() && socket->network_socket.is_open()) add_to_poll_table(socket, POLLOUT);
  }
  if (!poll_table_now("Error in write_sockets(), select call failed.")) return;

  krel_server_socket* socket = krel_server_socket::socket_list_head;
  while (socket) {
    // The next writeable socket is chosen before the handlers run, so the walk does not read this
    // socket's next afterwards.
    krel_server_socket* following = socket->next;
    while (following && !following->is_writeable()) following = following->next;
    if (socket->is_writeable() && socket->poll_slot >= 0) {
      auto* writeable = static_cast<krel_server_socket_writeable*>(socket);
      short revents = poll_table[socket->poll_slot].revents;
      // An error counts as a transport failure only when the socket is not also writable.
      bool in_error_set = (revents & POLLNVAL) || ((revents & POLLERR) && !(revents & POLLOUT));
      if (in_error_set) {
        writeable->transport_failed("write select exception");
      } else if (revents & POLLOUT) {
        writeable->write_fd();
      }
    }
    socket = following;
  }
  // Frees sockets whose references were dropped since they were parked.
  run_destruct_chain();
}

void run_destruct_chain() {
  krel_server_socket** link = &krel_server_socket::destruct_chain_head;
  while (krel_server_socket* socket = *link) {
    if (socket->reference_count > 0) {
      socket_trace(socket, "krel_server_socket::run_destruct_chain(), doing nothing.");
      link = &socket->next;
      continue;
    }
    socket_trace(socket, "krel_server_socket::run_destruct_chain(), final destruct.");
    // A negative count is reported, but the socket is still destroyed.
    if (socket->reference_count < 0) {
      char text[128];
      std::snprintf(text, sizeof text, "Error in krel_server_socket::run_destruct_chain(), got ref count of %d.",
                    socket->reference_count);
      library_code_notify(text, krel_notice_softfail, krel_subsystem_server_socket);
    }
    *link = socket->next;
    socket->next = nullptr;
    destroy_registered(socket);
  }
}
