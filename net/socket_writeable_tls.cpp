// The TLS side of a registry socket: the non-blocking client or server handshake, reads through the TLS
// connection and the close notification after a delayed close has drained the output.
#include <arpa/inet.h>
#include <openssl/err.h>

#include <cerrno>
#include <cstdio>

#include "core/clock.h"
#include "core/log.h"
#include "net/network_errors.h"
#include "net/socket_writeable.h"
#include "net/tls_context.h"

// Makes the connection object from the client context. If allocation fails it only reports; ssl
// stays null, and start_ssl_connect then fails the start.
void krel_server_socket_writeable::make_ssl_capable() {
  if (ssl) {
    library_code_notify("Error in krel_server_socket_writeable::make_ssl_capable(), socket already SSL enabled.", krel_notice_softfail, krel_subsystem_server_socket);
    return;
  }
  ssl = SSL_new(client_context_);
  if (!ssl) {
    report_ssl_failure(0, "Unable to allocate SSL struct in krel_server_socket_writeable::make_ssl_capable()!", 2,
                       peer_address_text, port);
  }
}

// The handshake state is set first, so every failure below reports through start_connection_failed
// with the socket already out of connecting.
void krel_server_socket_writeable::start_ssl_connect() {
  state = state_tls_handshake;
  // Made at the first connect and reused (cleared) by the next ones.
  if (!ssl && client_context_) make_ssl_capable();
  if (!ssl) {
    library_code_notify("Error in krel_server_socket_writeable::start_ssl_connect(), no ssl context?", krel_notice_softfail, krel_subsystem_server_socket);
    start_connection_failed("no ssl context?");
    return;
  }
  // Resets a connection object kept from an earlier connect so that a fresh session starts.
  SSL_clear(ssl);
  if (SSL_set_cipher_list(ssl, tls_cipher_list()) != 1) {
    library_code_notify("Error in start_ssl_connect, unable to set cipher list?", krel_notice_softfail, krel_subsystem_server_socket);
    start_connection_failed("ssl cipher list failure");
    return;
  }
  if (!tls_prepare_peer_check(ssl, tls_host_name_.c_str(), peer_address_text, tls_verify_)) {
    library_code_notify("Error in krel_server_socket_writeable::start_ssl_connect(), unable to set the peer name?", krel_notice_softfail, krel_subsystem_server_socket);
    start_connection_failed("ssl peer name setup failed");
    return;
  }
  // On failure the object is freed and cleared, so the next connect makes a new one.
  if (SSL_set_fd(ssl, network_socket.handle()) != 1) {
    library_code_notify("Error in krel_server_socket_writeable::start_ssl_connect(), set_fd failed?", krel_notice_softfail, krel_subsystem_server_socket);
    SSL_free(ssl);
    ssl = nullptr;
    start_connection_failed("ssl set fd failed");
    return;
  }
  // This only prepares the client side. The handshake itself runs in ssl_try_connect, called from
  // read_fd and write_fd.
  SSL_set_connect_state(ssl);
}

// accepted_ chooses between the server and client handshake. A negative result with want read or
// want write means the handshake waits on the socket, and the next pass retries.
void krel_server_socket_writeable::ssl_try_connect() {
  if (!ssl) {
    start_connection_failed("no ssl context?");
    return;
  }
  ERR_clear_error();
  int result = accepted_ ? SSL_accept(ssl) : SSL_connect(ssl);
  if (result > 0) {
    state = state_connected;
    start_connection_success();
    return;
  }
  int code = SSL_get_error(ssl, result);
  if (result < 0 && (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE)) return;
  // ZERO_RETURN means the peer closed the TLS session during the handshake.
  if (code == SSL_ERROR_ZERO_RETURN) {
    start_connection_failed("controlled close on connect");
    return;
  }
  report_ssl_failure(code, "Unexpected ssl close in krel_server_socket_writeable::ssl_try_connect(), bailing.", 256,
                     peer_address_text, port);
  // A refused certificate is worth telling the user in plain words.
  start_connection_failed(tls_handshake_failure_reason(ssl, "unexpected ssl close"));
}

// accepted_ is set first, so ssl_try_connect runs SSL_accept. The peer text is kept for reports
// and left empty if conversion fails. Returns 1 when the handshake is still pending, and 0 when it
// cannot begin.
int krel_server_socket_writeable::start_accepted(int handle, const sockaddr_in& peer, SSL_CTX* server_context) {
  accepted_ = true;
  network_socket.adopt(handle);
  peer_address = peer;
  if (!inet_ntop(AF_INET, &peer.sin_addr, peer_address_text, sizeof peer_address_text)) peer_address_text[0] = 0;
  if (!network_socket.set_nonblocking()) {
    library_code_notify("Warning, unable to set non-blocking flag on an accepted socket.", krel_notice_softfail, krel_subsystem_server_socket);
  }
  if (!tls_capable_) {
    state = state_connected;
    start_connection_success();
    return 1;
  }
  state = state_tls_handshake;
  // An accepted connection speaks with the server's certificate.
  if (ssl) SSL_free(ssl);
  ssl = server_context ? SSL_new(server_context) : nullptr;
  if (!ssl) {
    report_ssl_failure(0, "Unable to allocate SSL struct in krel_server_socket_writeable::start_accepted()!", 2,
                       peer_address_text, port);
    start_connection_failed("no ssl context?");
    return 0;
  }
  if (SSL_set_fd(ssl, network_socket.handle()) != 1) {
    library_code_notify("Error in krel_server_socket_writeable::start_accepted(), set_fd failed?", krel_notice_softfail, krel_subsystem_server_socket);
    start_connection_failed("ssl set fd failed");
    return 0;
  }
  SSL_set_accept_state(ssl);
  return 1;
}

// Uses the same return convention as the plain path. The error queue and errno are cleared first,
// so last_network_error and SSL_get_error describe this read only.
int krel_server_socket_writeable::read_fd_raw_tls(void* buffer, int size) {
  ERR_clear_error();
  errno = 0;
  int result = SSL_read(ssl, buffer, size);
  int network_code = last_network_error();
  if (result > 0) {
    ++reads;
    bytes_read += static_cast<uint32_t>(result);
    return result;
  }
  int code = SSL_get_error(ssl, result);
  // A result of 0 always ends the connection; only the reason text differs.
  if (result == 0) {
    const char* reason;
    if (code == SSL_ERROR_ZERO_RETURN) {
      reason = "ssl close on read";
    } else if (code == SSL_ERROR_SYSCALL) {
      reason = "ssl close on read syscall";
    } else {
      char text[160];
      std::snprintf(text, sizeof text,
                    "Warning - krel_server_socket_writeable::read_fd_raw() zero read, ssl err %d, krel err %d.", code,
                    network_code);
      report_ssl_failure(code, text, 2, peer_address_text, port);
      reason = "ssl zero read fail";
    }
    transport_failed(reason);
    return 0;
  }
  // For negative results, want read or want write means there is no data yet. During the
  // handshake, failures are reported as failed starts; otherwise the transport is failed.
  switch (code) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      return 0;
    case SSL_ERROR_SYSCALL:
      if (network_code == krel_net_interrupted) return 0;
      if (state == state_tls_handshake) {
        start_connection_failed("unknown read failure, ssl syscall");
      } else {
        transport_failed(network_error_name(network_code));
      }
      return 0;
    case SSL_ERROR_NONE:
    case SSL_ERROR_ZERO_RETURN:
      // With no network error recorded there is no network cause to name, so a fixed reason is
      // used; otherwise fail_read handles the code, which includes skipping an interrupted call.
      if (network_code == krel_net_no_error) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Warning - krel_server_socket_writeable::read_fd_raw() fallthrough, ssl err %d, krel err %d.",
                      code, network_code);
        report_ssl_failure(code, text, 2, peer_address_text, port);
        transport_failed("ssl2 read fail");
      } else {
        fail_read(network_code);
      }
      return 0;
    default:
      report_ssl_failure(code, "Unexpected ssl close fail in krel_server_socket_writeable::read_fd_raw(), bailing.",
                         256, peer_address_text, port);
      if (state == state_tls_handshake) {
        start_connection_failed("unknown read failure, ssl other");
      } else {
        transport_failed(nullptr);
      }
      return 0;
  }
}

// write_fd calls this once a delayed close has drained the output. It sends the TLS close
// notification and then closes at the current second.
void krel_server_socket_writeable::mark_outqueue_empty() {
  socket_trace(this, "krel_server_socket_writeable::mark_outqueue_empty()");
  if (ssl) {
    ERR_clear_error();
    errno = 0;
    int result = SSL_shutdown(ssl);
    int network_code = last_network_error();
    if (result < 0) {
      int code = SSL_get_error(ssl, result);
      switch (code) {
        // The shutdown must wait on the socket, so the deadline is left as it is and the next
        // write pass tries again.
        case SSL_ERROR_WANT_READ:
        case SSL_ERROR_WANT_WRITE:
          return;
        case SSL_ERROR_SYSCALL:
          // Broken pipe, connection reset and timeout are expected when the peer has already left,
          // so they are not reported.
          if (network_code != krel_net_broken_pipe && network_code != krel_net_connection_reset &&
              network_code != krel_net_timeout) {
            char text[300];
            std::snprintf(text, sizeof text,
                          "Ssl syscall error in krel_server_socket_writeable::mark_outqueue_empty(), error string "
                          "'%s'.",
                          network_error_name(network_code));
            report_ssl_failure(5, text, 2, peer_address_text, port);
          }
          break;
        case SSL_ERROR_NONE:
        case SSL_ERROR_SSL:
        case SSL_ERROR_ZERO_RETURN:
          break;
        default:
          report_ssl_failure(code, "Unknown ssl error in krel_server_socket_writeable::mark_outqueue_empty(), bailing.",
                             2, peer_address_text, port);
      }
    }
    // Clearing readies the object to be reused by start_ssl_connect.
    SSL_clear(ssl);
  }
  close_deadline = loop_clock.seconds;
}
