/*
 * Builds and configures the shared TLS client context and supplies the helpers each connection
 * uses: setting up the server name or address check on a connection object, turning a failed
 * handshake into a readable reason, and raising library errors as notices. The constructor leaves
 * context_ null on any failure, so callers of get() see null rather than a half-configured
 * context. The error helpers read the TLS library's per-thread error queue, so they must run on
 * the thread where the failing call was made, before other library calls add to or clear it.
 */
#include "net/tls_context.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/log.h"
#include "net/name_cache.h"

namespace {

// The one cipher list used here and, through tls_cipher_list(), by the server context, so both
// sides offer the same suites.
const char cipher_list[] = "HIGH:@STRENGTH:!aNULL";

// Returns 1 when no file is named, so an empty setting is not an error. On a load failure it
// raises two notices, the path and then the library's oldest queued error, and returns 0.
int load_ca_file(SSL_CTX* ctx, const std::string& path) {
  if (path.empty()) return 1;
  if (SSL_CTX_load_verify_locations(ctx, path.c_str(), nullptr) == 1) return 1;
  char text[700];
  std::snprintf(text, sizeof text, "Error in init_ssl(), unable to load CA file '%s'.", path.c_str());
  library_code_notify(text, krel_notice_hardfail, krel_subsystem_ssl);
  char error[300];
  take_ssl_error_text(error, sizeof error);
  library_code_notify(error, krel_notice_hardfail, krel_subsystem_ssl);
  return 0;
}

// Same two-notice pattern without a path: the caller's text, then the error the library queued for
// the failed call.
void notify_library_error(const char* text) {
  library_code_notify(text, krel_notice_hardfail, krel_subsystem_ssl);
  char error[300];
  take_ssl_error_text(error, sizeof error);
  library_code_notify(error, krel_notice_hardfail, krel_subsystem_ssl);
}

}  // namespace

// Only one error is taken off the queue, and any later ones stay queued. The 257-byte buffer holds
// 256 characters plus the terminator, and snprintf truncates again to the caller's size.
void take_ssl_error_text(char* out, size_t size) {
  char text[257];
  unsigned long error = ERR_get_error();
  ERR_error_string_n(error, text, sizeof text);
  std::snprintf(out, size, "%s", text);
}

tls_client_context::tls_client_context() {
  // The library keeps its own once-only initialisation.
  OPENSSL_init_ssl(0, nullptr);
  const SSL_METHOD* method = TLS_client_method();
  if (!method) {
    notify_library_error("Error in init_ssl(), unable to allocate method?");
    return;
  }
  SSL_CTX* ctx = SSL_CTX_new(method);
  if (!ctx) {
    notify_library_error("Error in init_ssl(), unable to allocate context?");
    return;
  }
  SSL_CTX_set_options(ctx, SSL_OP_NO_SSLv3);
  // Older protocol versions are refused outright; every server we reach speaks 1.2 or later.
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // A rejected cipher list frees the context and returns, leaving context_ null and ok() false.
  if (SSL_CTX_set_cipher_list(ctx, cipher_list) != 1) {
    notify_library_error("Error in init_ssl(), unable to set cipher suite?");
    SSL_CTX_free(ctx);
    return;
  }
  // Peer verification is the default for every connection made from this context, and
  // tls_prepare_peer_check can turn it off per connection.
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  // A missing system store is only a warning, because trusted certificates can still come from
  // set_ca_file. The queued error is cleared so it does not turn up in a later report.
  if (SSL_CTX_set_default_verify_paths(ctx) != 1) {
    if (debug_level > 1) log_printf("Warning in init_ssl(), the system trust store could not be loaded.\n");
    ERR_clear_error();
  }
  // Set last, so it is non-null only when every required step succeeded.
  context_ = ctx;
}

tls_client_context::~tls_client_context() {
  if (context_) SSL_CTX_free(context_);
}

const char* tls_cipher_list() { return cipher_list; }

// The mutex guards ca_file_ against ca_file() on another thread, and the load runs under it too,
// so two calls do not interleave. Without a context the path is still recorded and 1 returned.
int tls_client_context::set_ca_file(const char* path) {
  std::lock_guard<std::mutex> lock(ca_file_mutex_);
  ca_file_ = path ? path : "";
  // Loading adds to the context's store; certificates loaded earlier stay trusted.
  if (context_) return load_ca_file(context_, ca_file_);
  return 1;
}

std::string tls_client_context::ca_file() const {
  std::lock_guard<std::mutex> lock(ca_file_mutex_);
  return ca_file_;
}

// Returns 1 when the check is set up, 0 when it cannot be. With verification off, SNI is still
// sent for a host name but never for a dotted IPv4 text, which SNI does not carry.
int tls_prepare_peer_check(SSL* ssl, const char* host, const char* fallback_address, bool verify) {
  if (!verify) {
    SSL_set_verify(ssl, SSL_VERIFY_NONE, nullptr);
    if (host && *host && !is_dotted_ipv4(host)) SSL_set_tlsext_host_name(ssl, host);
    return 1;
  }
  SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
  const char* name = (host && *host) ? host : fallback_address;
  if (!name || !*name) return 0;
  if (is_dotted_ipv4(name)) {
    return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), name) == 1 ? 1 : 0;
  }
  // Wildcards must cover a whole label, so a pattern such as "w*.example.com" is not accepted for
  // the name.
  SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (SSL_set1_host(ssl, name) != 1) return 0;
  return SSL_set_tlsext_host_name(ssl, name) == 1 ? 1 : 0;
}

// Only a failed certificate check gets its own text. Any other handshake failure, or a null
// connection, returns fallback unchanged. The text lives in a per-thread buffer, so callers must
// copy it before the next call on that thread.
const char* tls_handshake_failure_reason(SSL* ssl, const char* fallback) {
  thread_local char reason[300];
  if (!ssl) return fallback;
  long result = SSL_get_verify_result(ssl);
  if (result == X509_V_OK) return fallback;
  std::snprintf(reason, sizeof reason, "certificate verify failed: %s", X509_verify_cert_error_string(result));
  return reason;
}

// The error line uses the oldest queued error, so call this right after the failing call. A null
// peer address is printed as "(null)".
void report_ssl_failure(int code, const char* text, int category, const char* peer_address_text, int port) {
  if (text) library_code_notify(text, category, 104);
  char error[300];
  take_ssl_error_text(error, sizeof error);
  char line[700];
  std::snprintf(line, sizeof line, "%s - from ip '%s', accept port %d, err code %d.", error,
                peer_address_text ? peer_address_text : "(null)", port, code);
  library_code_notify(line, category, 104);
}
