/*
 * Runs a TCP client outside the registry, where every call waits on the descriptor through
 * wait_for_socket for up to a timeout in milliseconds. start_nonblocking_connect opens the connect
 * and waits for it, and a TLS socket then runs the handshake within the same timeout.
 * connect_progress moves a pending connect or handshake on without waiting. tls_step builds the
 * connection object from client_context_ and drives handshake_attempt. nonblocking_read and
 * nonblocking_write need the connected state and return a byte count, 0 for nothing yet, or -1
 * with the code in read_error_ or error_. fail_and_close closes the descriptor, so a new connect
 * is needed afterwards.
 */
#include "net/tcp_socket.h"

#include <arpa/inet.h>
#include <openssl/err.h>

#include <cerrno>
#include <cstdio>

#include "core/clock.h"
#include "core/log.h"
#include "net/network_errors.h"
#include "net/tls_context.h"

krel_tcp_socket::krel_tcp_socket() { check_socket_stack_startup(); }

// A descriptor still open at destruction is reported and closed, and the connection object is
// freed with the socket.
krel_tcp_socket::~krel_tcp_socket() {
  if (network_socket_.is_open()) {
    library_code_notify("Error in ~krel_tcp_socket(), socket not closed.", krel_notice_softfail, krel_subsystem_socket);
    network_socket_.close();
  }
  if (ssl_) SSL_free(ssl_);
}

// Only records the context; tls_step makes a new connection object from it at each connect.
// Enabling twice gives a notice and still succeeds.
int krel_tcp_socket::enable_ssl(SSL_CTX* context) {
  if (state_ != state_unconnected) {
    library_code_notify("Error in krel_tcp_socket::enable_ssl(), socket not in unconnected state.", krel_notice_softfail, krel_subsystem_socket);
    return 0;
  }
  if (ssl_enabled_) {
    library_code_notify("Error in krel_server_socket_writeable::make_ssl_capable(), socket already SSL enabled.", krel_notice_softfail, krel_subsystem_socket);
  }
  ssl_enabled_ = true;
  client_context_ = context;
  return 1;
}

// Frees the object, so the next connect runs as plain TCP.
int krel_tcp_socket::disable_ssl() {
  if (state_ != state_unconnected) {
    library_code_notify("Error in krel_tcp_socket::disable_ssl(), socket not in unconnected state.", krel_notice_softfail, krel_subsystem_socket);
    return 0;
  }
  if (ssl_) SSL_free(ssl_);
  ssl_ = nullptr;
  ssl_enabled_ = false;
  return 1;
}

void krel_tcp_socket::close() {
  state_ = state_unconnected;
  network_socket_.close();
}

// The shared failure exit: stores the code, closes, and returns -1, so callers can return the
// result directly.
int krel_tcp_socket::fail_and_close(int code, int* field) {
  *field = code;
  close();
  return -1;
}

void krel_tcp_socket::report_tls_error(int code) {
  char error[300];
  take_ssl_error_text(error, sizeof error);
  char text[400];
  std::snprintf(text, sizeof text, "%s - err code %d.", error, code);
  library_code_notify(text, krel_notice_info, krel_subsystem_socket);
}

// Returns 1 when connected and -1 on failure, a connect timeout included, with error_ set. It
// returns 0 only when the TLS handshake runs out of time. A connect that is pending or already
// established is refused.
int krel_tcp_socket::start_nonblocking_connect(const sockaddr_in& address, int port, int timeout_ms) {
  if (state_ == state_connecting || state_ == state_tls_handshake) {
    error_ = krel_net_in_progress;
    return -1;
  }
  if (state_ == state_connected) {
    error_ = krel_net_is_connected;
    return -1;
  }
  if (network_socket_.is_open()) {
    library_code_notify("Error in krel_tcp_socket::start_nonblocking_connect(), socket not closed.", krel_notice_softfail, krel_subsystem_socket);
    network_socket_.close();
  }
  failure_reason_.clear();
  if (!network_socket_.create()) {
    library_code_notify("Error in krel_tcp_socket::start_nonblocking_connect(), unable to create new socket?", krel_notice_hardfail, krel_subsystem_socket);
    error_ = krel_net_out_of_descriptors;
    return -1;
  }
  state_ = state_connecting;
  peer_address_ = address;
  peer_address_.sin_family = AF_INET;
  peer_address_.sin_port = htons(static_cast<uint16_t>(port));
  network_socket_.set_nonblocking();
  int result = network_socket_.connect(peer_address_);
  // An immediate connect tries one handshake step without waiting. A plain socket returns 1. A
  // handshake that still waits falls through to the wait below and is continued by tls_step in its
  // handshake state.
  if (result == 0 || result == krel_net_is_connected) {
    error_ = 0;
    int step = tls_step(false, 0);
    if (step != 0) return step > 0 ? 1 : -1;
  } else if (!is_retryable_error(result) && result != krel_net_already) {
    state_ = state_unconnected;
    return fail_and_close(result, &error_);
  }
  bool failed = false;
  // Writability marks the end of a non-blocking connect, and failed reports an error condition on
  // the descriptor.
  int waited = wait_for_socket(network_socket_.handle(), true, timeout_ms, &failed);
  if (waited < 0) {
    state_ = state_unconnected;
    return fail_and_close(krel_net_unknown_error, &error_);
  }
  if (waited == 0) return fail_and_close(krel_net_timeout, &error_);
  if (failed) return fail_and_close(krel_net_connection_reset, &error_);
  return tls_step(true, timeout_ms);
}

// Never waits, and returns state_ rather than a success code, so the caller compares it with the
// state values. A negative wait result is stored in error_, and only a non-retryable one closes
// the socket.
int krel_tcp_socket::connect_progress() {
  if (state_ == state_tls_handshake && ssl_) {
    tls_step(false, 0);
    return state_;
  }
  if (state_ != state_connecting) return state_;
  bool failed = false;
  int waited = wait_for_socket(network_socket_.handle(), true, 0, &failed);
  if (waited < 0) {
    error_ = waited;
    if (!is_retryable_error(waited)) close();
  } else if (waited > 0 && failed) {
    fail_and_close(krel_net_connection_reset, &error_);
  } else if (waited > 0) {
    tls_step(false, 0);
  }
  return state_;
}

// Returns 1 when connected, 0 while the handshake still waits, or -1. Without TLS the socket is
// connected at once. From connecting, a new object is made; a handshake already under way is
// continued.
int krel_tcp_socket::tls_step(bool waiting_allowed, int timeout_ms) {
  if (!ssl_enabled_) {
    state_ = state_connected;
    return 1;
  }
  if (state_ == state_connecting) {
    if (ssl_) SSL_free(ssl_);
    ssl_ = client_context_ ? SSL_new(client_context_) : nullptr;
    if (!ssl_) {
      library_code_notify(
          "Unable to allocate SSL struct in krel_tcp_socket::ssl_try_connect(), was it given a client "
          "context?", krel_notice_softfail, krel_subsystem_socket);
      report_tls_error(0);
      // Without a connection object there is no handshake to wait for.
      return fail_and_close(krel_net_connection_reset, &error_);
    }
    const char* failure = nullptr;
    char peer_text[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &peer_address_.sin_addr, peer_text, sizeof peer_text);
    if (SSL_set_cipher_list(ssl_, tls_cipher_list()) != 1) {
      failure = "Error in krel_tcp_socket::ssl_try_connect(), unable to set cipher list?";
    } else if (!tls_prepare_peer_check(ssl_, tls_host_name_.c_str(), peer_text, tls_verify_)) {
      failure = "Error in krel_tcp_socket::ssl_try_connect(), unable to set the peer name?";
    } else if (SSL_set_fd(ssl_, network_socket_.handle()) != 1) {
      failure = "Error in krel_tcp_socket::ssl_try_connect(), set_fd failed?";
    }
    if (failure) {
      library_code_notify(failure, krel_notice_softfail, krel_subsystem_socket);
      return fail_and_close(krel_net_connection_reset, &error_);
    }
    SSL_set_connect_state(ssl_);
  } else if (state_ != state_tls_handshake || !ssl_) {
    // A handshake already under way is continued; only a socket that never began one is refused.
    library_code_notify("Error in krel_tcp_socket::ssl_try_connect(), socket not in connecting state.", krel_notice_softfail, krel_subsystem_socket);
    return fail_and_close(krel_net_connection_reset, &error_);
  }
  state_ = state_tls_handshake;
  if (!waiting_allowed) return handshake_attempt();
  // Waits for the handshake with the caller's timeout rather than blocking without limit.
  int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  for (;;) {
    int result = handshake_attempt();
    if (result != 0) return result;
    int remaining = -1;
    if (deadline >= 0) {
      int64_t left = deadline - now_ms();
      if (left <= 0) return 0;
      remaining = static_cast<int>(left);
    }
    // Waits in whichever direction the handshake asked for; a retryable wait error just loops
    // again.
    bool for_write = SSL_want_write(ssl_);
    bool failed = false;
    int waited = wait_for_socket(network_socket_.handle(), for_write, remaining, &failed);
    if (waited == 0) return 0;
    if (waited < 0 && !is_retryable_error(waited)) return fail_and_close(krel_net_unknown_error, &error_);
  }
}

// Makes one SSL_connect try. It returns 1 when done, 0 when it must wait on the socket, or -1 with
// error_ and failure_reason_ set; the descriptor is not closed here.
int krel_tcp_socket::handshake_attempt() {
  if (!ssl_) {
    library_code_notify("Error in krel_tcp_socket::ssl_retry_connect(), NULL ssl context?", krel_notice_softfail, krel_subsystem_socket);
    error_ = krel_net_connection_reset;
    return -1;
  }
  ERR_clear_error();
  int result = SSL_connect(ssl_);
  if (result > 0) {
    state_ = state_connected;
    return 1;
  }
  int code = SSL_get_error(ssl_, result);
  if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) return 0;
  if (code == SSL_ERROR_ZERO_RETURN) {
    library_code_notify("Controlled ssl close in krel_tcp_socket::ssl_retry_connect(), bailing.", krel_notice_pwarn, krel_subsystem_socket);
  } else if (result == 0) {
    library_code_notify("Warning in krel_tcp_socket::ssl_retry_connect(), SSL connect failed due to protocol issue.", krel_notice_pwarn, krel_subsystem_socket);
  } else {
    library_code_notify("SSL connect failed in krel_tcp_socket::ssl_retry_connect().", krel_notice_pwarn, krel_subsystem_socket);
    report_tls_error(code);
  }
  failure_reason_ = tls_handshake_failure_reason(ssl_, "ssl connect failed");
  error_ = krel_net_connection_reset;
  return -1;
}

// Returns a byte count, 0 when nothing came within the timeout, or -1 with read_error_. A peer
// close gives -1 with read_error_ set to 0.
int krel_tcp_socket::nonblocking_read(void* buffer, int size, int timeout_ms) {
  if (state_ != state_connected) {
    read_error_ = krel_net_not_connected;
    return -1;
  }
  if (!buffer || size < 1) return 0;
  auto tls_read = [&]() -> int {
    ERR_clear_error();
    errno = 0;
    int result = SSL_read(ssl_, buffer, size);
    int network_code = last_network_error();
    if (result > 0) return result;
    int code = SSL_get_error(ssl_, result);
    if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) return 0;
    // A clean TLS close, or a syscall end without a network error, counts as the peer closing.
    if (code == SSL_ERROR_ZERO_RETURN || (code == SSL_ERROR_SYSCALL && network_code == krel_net_no_error)) {
      return fail_and_close(0, &read_error_);
    }
    library_code_notify("Unexpected ssl close in krel_tcp_socket::nonblocking_read().", krel_notice_info, krel_subsystem_socket);
    read_error_ = krel_net_connection_reset;
    report_tls_error(code);
    close();
    return -1;
  };
  // Bytes that TLS has already decrypted do not make the descriptor readable, so they are read
  // before any wait.
  if (ssl_ && SSL_pending(ssl_) > 0) {
    int result = tls_read();
    if (result != 0) return result;
  }
  bool failed = false;
  int waited = wait_for_socket(network_socket_.handle(), false, timeout_ms, &failed);
  if (waited == 0) return 0;
  if (waited < 0) {
    if (is_retryable_error(waited)) return 0;
    return fail_and_close(waited, &read_error_);
  }
  if (failed) return fail_and_close(krel_net_connection_reset, &read_error_);
  if (ssl_) return tls_read();
  int count = network_socket_.receive(buffer, static_cast<size_t>(size));
  if (count > 0) return count;
  if (count == 0) return fail_and_close(0, &read_error_);
  if (is_retryable_error(count)) return 0;
  return fail_and_close(count, &read_error_);
}

// Waits up to the timeout for writability, then writes once. It returns the count accepted (which
// may be less than length for the plain send), 0 when the socket was not writable in time or TLS
// wants more, or -1 with error_.
int krel_tcp_socket::nonblocking_write(const void* data, int length, int timeout_ms) {
  if (state_ != state_connected) {
    error_ = krel_net_not_connected;
    return -1;
  }
  if (!data || length <= 0) return 0;
  bool failed = false;
  int waited = wait_for_socket(network_socket_.handle(), true, timeout_ms, &failed);
  if (waited == 0) return 0;
  if (waited < 0) return fail_and_close(krel_net_unknown_error, &error_);
  if (failed) return fail_and_close(krel_net_connection_reset, &error_);
  if (ssl_) {
    ERR_clear_error();
    int result = SSL_write(ssl_, data, length);
    if (result > 0) return result;
    int code = SSL_get_error(ssl_, result);
    if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) return 0;
    if (code == SSL_ERROR_ZERO_RETURN) {
      library_code_notify("Clean SSL shutdown in krel_tcp_socket::nonblocking_write().", krel_notice_info, krel_subsystem_socket);
      return fail_and_close(0, &error_);
    }
    library_code_notify("Unexpected ssl close in krel_tcp_socket::nonblocking_write().", krel_notice_info, krel_subsystem_socket);
    return fail_and_close(krel_net_connection_reset, &error_);
  }
  int count = network_socket_.send(data, static_cast<size_t>(length));
  if (count >= 0) return count;
  if (is_retryable_error(count)) return 0;
  return fail_and_close(count, &error_);
}
