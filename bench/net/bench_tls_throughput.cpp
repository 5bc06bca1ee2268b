// Loopback TLS throughput through the socket registry: a main loop paced at 20 ms (as the client
// runs it) against a tight loop, and the TLS library alone on a blocking socket as the reference.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/clock.h"
#include "net/main_loop.h"
#include "net/socket_registry.h"
#include "net/tls_context.h"
#include "tests/net/net_test_support.h"

namespace {

// A throw-away server identity made in memory for each run.
SSL_CTX* make_server_context() {
  // Self-signed P-256 certificate for CN localhost, valid one hour from now; issuer equals subject
  // and it is signed by its own key.
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509_sign(cert, key, EVP_sha256());
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(ctx, cert);
  SSL_CTX_use_PrivateKey(ctx, key);
  // The context holds its own references after the use calls, so the local ones are released here.
  X509_free(cert);
  EVP_PKEY_free(key);
  return ctx;
}

// Accepts one connection and reads until it ends, counting bytes.
struct sink_server {
  loopback_listener listener;
  SSL_CTX* ctx = make_server_context();
  std::atomic<long long> received{0};
  // cipher is written on the server thread and read only after server.thread.join(), which orders
  // the access.
  std::string cipher;
  std::thread thread;

  // The server thread serves exactly one connection: accept, TLS handshake, then SSL_read until it
  // returns 0 or less; a failed accept ends the thread at once.
  sink_server() {
    thread = std::thread([this] {
      int fd = listener.accept_one();
      if (fd < 0) return;
      SSL* ssl = SSL_new(ctx);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) == 1) {
        cipher = SSL_get_cipher_name(ssl);
        static char buffer[1 << 16];
        int count;
        while ((count = SSL_read(ssl, buffer, sizeof buffer)) > 0) received += count;
      }
      SSL_free(ssl);
      ::close(fd);
    });
  }
  // Joins if still running so the thread is finished with ctx before it is freed.
  ~sink_server() {
    if (thread.joinable()) thread.join();
    SSL_CTX_free(ctx);
  }
};

// pace_ms adds a sleep after each main loop iteration; 0 runs the loop back to back.
void registry_throughput(benchmark::State& state, int pace_ms) {
  tls_client_context tls;
  update_loop_clock();
  main_loop_startup();
  sink_server server;
  socket_record record;
  auto* socket = new recording_socket(&record, server.listener.port, true);
  socket->set_tls_client_context(tls.get());
  socket->set_tls_verify(false);  // the in-memory identity is not trusted anywhere
  // The connection completes through main loop iterations, which run until the record shows a
  // connection or any close.
  socket->start_connection("127.0.0.1", server.listener.port);
  while (!record.connected && record.closes.empty()) main_loop_iteration();
  if (!record.connected) {
    state.SkipWithError("TLS connect failed");
    drain_registry();
    return;
  }
  // Output is topped up with 1 MiB only when under 1 MiB is queued, so the queue stays below 2
  // MiB: 0.4 MiB queued becomes 1.4 MiB.
  static const std::string chunk(1 << 20, 'x');
  // Bytes are the change in the global written counter, so only data the registry wrote counts,
  // not data queued.
  uint64_t bytes_before = krel_server_socket_writeable::total_bytes_written;
  for (auto _ : state) {
    if (socket->output().bytes_available() < (1 << 20)) socket->write_bytes(chunk.data(), static_cast<int>(chunk.size()));
    main_loop_iteration();
    if (pace_ms) std::this_thread::sleep_for(std::chrono::milliseconds(pace_ms));
  }
  uint64_t written = krel_server_socket_writeable::total_bytes_written - bytes_before;
  state.SetBytesProcessed(static_cast<int64_t>(written));
  // kIsRate divides by elapsed time, giving megabytes per second.
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(written) / 1e6, benchmark::Counter::kIsRate);
  drain_registry();
  // The join waits until the server's read loop ends; the cipher label is read only after it.
  server.thread.join();
  state.SetLabel(server.cipher);
}

void BM_RegistryTlsPaced20ms(benchmark::State& state) { registry_throughput(state, 20); }
void BM_RegistryTlsTightLoop(benchmark::State& state) { registry_throughput(state, 0); }

// The TLS library alone: blocking 16 KB writes, no registry.
void BM_PlainOpenSslBlockingWrites(benchmark::State& state) {
  tls_client_context tls;
  sink_server server;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(server.listener.port));
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  SSL* ssl = SSL_new(tls.get());
  // No verification, as in the registry case, because the identity is self-signed.
  SSL_set_verify(ssl, SSL_VERIFY_NONE, nullptr);
  SSL_set_fd(ssl, fd);
  if (SSL_connect(ssl) != 1) state.SkipWithError("TLS connect failed");
  static const std::string chunk(15996, 'x');
  int64_t written = 0;
  for (auto _ : state) {
    int count = SSL_write(ssl, chunk.data(), static_cast<int>(chunk.size()));
    if (count > 0) written += count;
  }
  // Shutting down and closing ends the server's SSL_read loop so its thread can be joined.
  SSL_shutdown(ssl);
  SSL_free(ssl);
  ::close(fd);
  server.thread.join();
  state.SetBytesProcessed(written);
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(written) / 1e6, benchmark::Counter::kIsRate);
  state.SetLabel(server.cipher);
}

}  // namespace

// 150 paced iterations sleep about 3 s; real time is used since the time goes to sleeping and
// another thread.
BENCHMARK(BM_RegistryTlsPaced20ms)->Iterations(150)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistryTlsTightLoop)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainOpenSslBlockingWrites)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMicrosecond);
