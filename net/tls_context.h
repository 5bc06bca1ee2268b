// The TLS client context the encrypted connections of one owner share (the client's, a test's, a
// benchmark's), and the checks every connection makes on the server it reaches.
#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <mutex>
#include <string>

// Server certificates are checked against the system trust store plus a PEM file of extra
// trusted certificates. Whoever makes connections owns one and hands get() to its sockets, which
// must not outlive it.
class tls_client_context {
 public:
  // Creates and configures the context; a failure is raised as notices and leaves ok() false.
  tls_client_context();
  ~tls_client_context();
  tls_client_context(const tls_client_context&) = delete;
  tls_client_context& operator=(const tls_client_context&) = delete;

  bool ok() const { return context_ != nullptr; }
  // Null when creation failed.
  SSL_CTX* get() const { return context_; }

  // The PEM file of extra trusted certificates (null or "" for none); 0 when a file is named but
  // cannot be loaded. Certificates loaded earlier stay trusted.
  int set_ca_file(const char* path);
  std::string ca_file() const;

 private:
  SSL_CTX* context_ = nullptr;
  mutable std::mutex ca_file_mutex_;
  std::string ca_file_;
};

// The cipher list applied to the context and again to every connection object.
const char* tls_cipher_list();

// Sets what a connection object will check of its server: the host name (SNI is sent for names;
// a dotted IPv4 text is checked against the certificate's addresses), or no check at all when
// verify is false. A null or empty host with verification on checks fallback_address instead.
int tls_prepare_peer_check(SSL* ssl, const char* host, const char* fallback_address, bool verify);

// After a failed handshake: "certificate verify failed: <reason>" when the certificate check
// failed, otherwise fallback. Valid until the next call on the same thread.
const char* tls_handshake_failure_reason(SSL* ssl, const char* fallback);

// Raises text (when given) as a notice, then the TLS library's oldest queued error as
// "%s - from ip '%s', accept port %d, err code %d.", both with the given category, subsystem 104.
void report_ssl_failure(int code, const char* text, int category, const char* peer_address_text, int port);
// The oldest queued TLS library error as text (at most 256 characters), taken off the queue.
void take_ssl_error_text(char* out, size_t size);
