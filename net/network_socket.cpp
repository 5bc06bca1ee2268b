/*
 * Wraps one IPv4 TCP descriptor. create opens it, closing any earlier one; connect, receive and
 * send pass straight to the system calls and turn failures into negative network error codes
 * through last_network_error. close drains unread input before releasing the descriptor. handle_
 * is -1 whenever no descriptor is held. check_socket_stack_startup runs from each constructor and
 * before name resolution, so SIGPIPE is ignored before socket writes happen.
 */
#include "net/network_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "core/log.h"
#include "net/network_errors.h"

namespace {
std::atomic<bool> socket_stack_started{false};
}

int check_socket_stack_startup() {
  // The flag is only set after sigaction succeeds, so a failure is tried again on the next call.
  if (socket_stack_started.load()) return 1;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGPIPE, &ignore, nullptr) != 0) {
    library_code_notify("Error in check_socket_stack_startup(), WSAStartup failed.", krel_notice_hardfail, krel_subsystem_socket);
    return 0;
  }
  socket_stack_started.store(true);
  return 1;
}

krel_network_socket::krel_network_socket() { check_socket_stack_startup(); }

int krel_network_socket::create() {
  if (handle_ != -1) close();
  // SOCK_CLOEXEC keeps the descriptor from being inherited by programs started with exec.
  handle_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return handle_ == -1 ? 0 : 1;
}

int krel_network_socket::connect(const sockaddr_in& address) {
  // Returns 0 on success. On a non-blocking socket the usual answer is krel_net_in_progress, and
  // the outcome shows up later as writability.
  if (::connect(handle_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
  return last_network_error();
}

int krel_network_socket::receive(void* buffer, size_t size) {
  ssize_t count = ::recv(handle_, buffer, size, 0);
  // 0 means the peer ended the stream; only negative results are errors.
  if (count < 0) return last_network_error();
  return static_cast<int>(count);
}

int krel_network_socket::send(const void* data, size_t length) {
  // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error, mapped to broken pipe,
  // instead of a signal.
  ssize_t count = ::send(handle_, data, length, MSG_NOSIGNAL);
  if (count < 0) return last_network_error();
  return static_cast<int>(count);
}

static int change_blocking(int handle, bool nonblocking) {
  int flags = fcntl(handle, F_GETFL, 0);
  if (flags < 0) return 0;
  // Read-modify-write keeps the other status flags; only O_NONBLOCK changes.
  flags = nonblocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return fcntl(handle, F_SETFL, flags) == 0 ? 1 : 0;
}

int krel_network_socket::set_nonblocking() {
  if (handle_ != -1 && change_blocking(handle_, true)) return 1;
  library_code_notify("Error in krel_network_socket::set_nonblocking(), setting nonblocking mode failed.", krel_notice_softfail, krel_subsystem_socket);
  return 0;
}

int krel_network_socket::set_blocking() {
  if (handle_ != -1 && change_blocking(handle_, false)) return 1;
  library_code_notify("Error in krel_network_socket::set_blocking(), setting blocking mode failed.", krel_notice_softfail, krel_subsystem_socket);
  return 0;
}

void krel_network_socket::close() {
  if (handle_ == -1) return;
  // Closing with unread input makes the kernel reset the connection and throw away output still
  // queued for the peer (the tail of a delayed close, the TLS close notification). Input nobody
  // will read is discarded first, so the peer gets everything and then an orderly end.
  char discard[16384];
  // At most 64 reads of 16384 bytes (1 MiB) are drained. The loop stops at end of stream (0) or
  // any error, including would-block once input is empty, so close never waits on the peer.
  for (int round = 0; round < 64; ++round) {
    if (::recv(handle_, discard, sizeof discard, MSG_DONTWAIT) <= 0) break;
  }
  ::close(handle_);
  handle_ = -1;
}

void krel_network_socket::adopt(int handle) {
  // Adopting the descriptor already held does not close it.
  if (handle_ != -1 && handle_ != handle) close();
  handle_ = handle;
}

int wait_for_socket(int handle, bool for_write, int timeout_ms, bool* failed) {
  *failed = false;
  pollfd entry{handle, static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
  // Any negative timeout becomes -1, which makes poll wait without limit.
  int result = ::poll(&entry, 1, timeout_ms < 0 ? -1 : timeout_ms);
  if (result < 0) return last_network_error();
  if (result == 0) return 0;
  // A readable socket with a pending hang-up still has data (or the end of it) to read.
  if (entry.revents & (POLLERR | POLLNVAL)) *failed = true;
  // For writing, a hang-up means the peer can take no more data.
  if (for_write && (entry.revents & POLLHUP)) *failed = true;
  if (!for_write && (entry.revents & POLLHUP) && !(entry.revents & POLLIN)) *failed = true;
  return 1;
}
