/*
 * Opens a nonblocking IPv4 listening socket and, on each read pass, accepts pending connections up
 * to a per-pass cap, handing each descriptor to the owner's handler. Opening records the port
 * actually bound, so a request for port 0 yields the port the system assigned. Errors while
 * opening come back as text. Errors while accepting are counted and reported without closing the
 * listener.
 */
#include "net/listen_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/log.h"
#include "net/network_errors.h"

krel_listen_socket::krel_listen_socket(const char* name, accept_handler handler)
    : krel_server_socket(0), name_(name ? name : "listener"), handler_(std::move(handler)) {}

int krel_listen_socket::open(const char* address_text, int listen_port, std::string& error) {
  if (listen_port < 0 || listen_port > 65535) {
    error = "port out of range";
    return 0;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(listen_port));
  // A null or empty address falls back to the loopback address.
  const char* text = (address_text && *address_text) ? address_text : "127.0.0.1";
  if (inet_pton(AF_INET, text, &address.sin_addr) != 1) {
    error = std::string("not a dotted IPv4 address: ") + text;
    return 0;
  }
  if (!network_socket.create()) {
    error = "unable to create a socket";
    return 0;
  }
  int handle = network_socket.handle();
  int yes = 1;
  // A restarted server takes its port back while old connections linger in TIME_WAIT.
  setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // Either step failing closes the socket, so a failed open leaves nothing listening. The error
  // text joins the library's error name with strerror.
  if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(handle, backlog) != 0) {
    error = std::string(network_error_name(last_network_error())) + " (" + std::strerror(errno) + ")";
    network_socket.close();
    return 0;
  }
  network_socket.set_nonblocking();
  socklen_t length = sizeof address;
  ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
  // getsockname reads back the bound port, so a requested 0 becomes the port the system picked.
  port = ntohs(address.sin_port);
  peer_address = address;
  std::snprintf(peer_address_text, sizeof peer_address_text, "%s", text);
  return 1;
}

void krel_listen_socket::close_soon() {
  // A deadline of 0 means none; a loop clock still at 0 (nothing ran yet) gets 1.
  close_deadline = loop_clock.seconds > 0 ? loop_clock.seconds : 1;
}

void krel_listen_socket::read_fd() {
  // A listener marked for closing, or one that never opened, accepts nothing.
  if (close_deadline != 0 || !network_socket.is_open()) return;
  for (int round = 0; round < max_accepts_per_pass; ++round) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int handle = ::accept4(network_socket.handle(), reinterpret_cast<sockaddr*>(&peer), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (handle < 0) {
      int code = last_network_error();
      // An empty accept queue or an interrupted call ends the pass quietly, and remaining
      // connections wait for the next pass.
      if (is_retryable_error(code) || code == krel_net_interrupted) return;
      // Out of descriptors or a connection that died in the queue: the listener itself is fine.
      ++accept_failures;
      char text[200];
      std::snprintf(text, sizeof text, "Warning in krel_listen_socket::read_fd(), accept failed: %s.",
                    network_error_name(code));
      library_code_notify(text, krel_notice_softfail, krel_subsystem_server_socket);
      return;
    }
    ++accepted_count;
    // Without a handler, the accepted connection is shut down and closed at once, so the
    // descriptor is not left open.
    if (handler_) {
      handler_(handle, peer);
    } else {
      ::shutdown(handle, SHUT_RDWR);
      ::close(handle);
    }
  }
}
