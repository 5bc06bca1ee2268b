/*
 * Builds the server-side TLS context from a certificate chain file and a private key file, using
 * the client's cipher list, and replaces the current context only when every step succeeds. On
 * failure the partly built context is freed, the previous one stays in use, and error gets a
 * reason with the library's queued error text appended.
 */
#include "net/tls_server_context.h"

#include <openssl/err.h>

#include "net/tls_context.h"

namespace {

// Takes the oldest queued error as the detail, then clears the rest, so a later report does not
// pick up stale errors from this load.
std::string failure(const std::string& what) {
  char detail[300];
  take_ssl_error_text(detail, sizeof detail);
  ERR_clear_error();
  return what + ": " + detail;
}

}  // namespace

krel_tls_server_context::~krel_tls_server_context() {
  if (context_) SSL_CTX_free(context_);
}

int krel_tls_server_context::load(const char* certificate_path, const char* key_path, std::string& error) {
  if (!certificate_path || !*certificate_path || !key_path || !*key_path) {
    error = "no certificate or key file named";
    return 0;
  }
  OPENSSL_init_ssl(0, nullptr);
  // Cleared first so that failure() reports an error from this load, not one left by earlier
  // calls.
  ERR_clear_error();
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) {
    error = failure("unable to allocate a TLS context");
    return 0;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // Renegotiation started by a client only costs the server work.
  SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  if (SSL_CTX_set_cipher_list(ctx, tls_cipher_list()) != 1) {
    error = failure("unable to set the cipher list");
  } else if (SSL_CTX_use_certificate_chain_file(ctx, certificate_path) != 1) {
    error = failure(std::string("unable to load the certificate '") + certificate_path + "'");
  } else if (SSL_CTX_use_PrivateKey_file(ctx, key_path, SSL_FILETYPE_PEM) != 1) {
    error = failure(std::string("unable to load the private key '") + key_path + "'");
  } else if (SSL_CTX_check_private_key(ctx) != 1) {
    error = failure("the private key does not match the certificate");
  } else {
    // Peers do not present certificates: the RPC layer authenticates them.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    // Reached only when every check passed, so a failed reload leaves the earlier context in
    // place.
    if (context_) SSL_CTX_free(context_);
    context_ = ctx;
    return 1;
  }
  SSL_CTX_free(ctx);
  return 0;
}
