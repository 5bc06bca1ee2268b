// The TLS context of a program that accepts connections: its certificate chain and private key
// from PEM files, TLS 1.2 at least, the same cipher list as the client side. Accepted sockets make
// their connection objects from it (krel_server_socket_writeable::start_accepted).
#pragma once

#include <openssl/ssl.h>

#include <string>

class krel_tls_server_context {
 public:
  krel_tls_server_context() = default;
  ~krel_tls_server_context();
  krel_tls_server_context(const krel_tls_server_context&) = delete;
  krel_tls_server_context& operator=(const krel_tls_server_context&) = delete;

  // Loads the certificate chain and the matching key; 1, or 0 with the reason in error (the key
  // file's contents never appear in it).
  int load(const char* certificate_path, const char* key_path, std::string& error);
  SSL_CTX* get() const { return context_; }

 private:
  SSL_CTX* context_ = nullptr;
};
