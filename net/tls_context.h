// The one process-wide TLS client context shared by every encrypted connection, and the checks
// every connection makes on the server it reaches.
#pragma once

#include <openssl/ssl.h>

#include <cstddef>

// Creates the context once; later calls return 1 at once. Returns 1 when the context is usable.
int init_ssl();
// The context, or null when init_ssl has not run or failed.
SSL_CTX* tls_client_context();
// The cipher list applied to the context and again to every connection object.
const char* tls_cipher_list();

// Server certificates are checked against the system trust store plus this PEM file of extra
// trusted certificates (null or "" for none). May be called before or after init_ssl; returns 0
// when a file is named but cannot be loaded.
int tls_set_ca_file(const char* path);
const char* tls_ca_file();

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

// Whether init_ssl created a context (tests and diagnostics).
int tls_context_creation_count();
