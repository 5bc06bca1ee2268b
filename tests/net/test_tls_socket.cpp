// Registry sockets over TLS against openssl s_server on 127.0.0.1, with a CA made at run time.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <random>
#include <deque>
#include <string>

#include "core/clock.h"
#include "net/server_socket.h"
#include "net/socket_registry.h"
#include "net/tls_context.h"
#include "tests/net/net_test_support.h"

namespace {

// TLS registry sockets that report into socket_record entries; the records sit in a deque because
// emplace_back keeps references to existing elements valid while sockets still point at them.
class TlsSocket : public ::testing::Test {
 protected:
  // Records outlive the sockets, which TearDown destroys at the latest.
  std::deque<socket_record> records;
  // Runs once for the suite, so a missing openssl command is reported with one clear message.
  static void SetUpTestSuite() {
    const test_pki& pki = shared_test_pki();
    ASSERT_TRUE(pki.ok) << "could not make test certificates with the openssl command";
  }
  void SetUp() override {
    ASSERT_TRUE(shared_test_pki().ok);
    ASSERT_TRUE(tls.ok());
    ASSERT_EQ(tls.set_ca_file(shared_test_pki().ca_pem.c_str()), 1);
    // Refreshes the loop clock so the connect deadlines of this test count from now.
    update_loop_clock();
  }
  // The client context the test's connections are made with.
  tls_client_context tls;
  // Draining the registry destroys every socket the test left behind; a non-zero socket_count
  // afterwards means some socket outlived its test.
  void TearDown() override {
    drain_registry();
    EXPECT_EQ(krel_server_socket::socket_count, 0);
  }

  // Starts a TLS socket towards the server and runs the loop until it connects or fails; with the
  // fixture's context unless given another.
  recording_socket* connect_tls(socket_record* record, int port, const char* host = "localhost", bool verify = true,
                                SSL_CTX* context = nullptr) {
    // The socket is created with new and is not deleted here; the registry disposes of it, as the
    // TearDown check of socket_count relies on.
    auto* socket = new recording_socket(record, port, true);
    // A null context falls back to the fixture's, which trusts the test CA.
    socket->set_tls_client_context(context ? context : tls.get());
    socket->set_tls_host_name(host);
    socket->set_tls_verify(verify);
    // A return of 1 only means the connect was started; its outcome arrives through the loop,
    // which the next line runs.
    EXPECT_EQ(socket->start_connection("127.0.0.1", port), 1);
    // The socket is returned even if the wait timed out or the connect failed, so callers inspect
    // the record themselves.
    EXPECT_TRUE(run_loop_until([&] { return record->connected || record->connect_failures > 0; }));
    return socket;
  }
};

const std::vector<std::string> quiet = {"-quiet"};

}  // namespace

// Each owner's context trusts only the certificates it was given: a second context without the
// test CA fails the handshake the fixture's context completes, and giving it the CA later is
// enough for its next connection.
TEST_F(TlsSocket, EachContextTrustsOnlyItsOwnCertificates) {
  s_server_process server;
  ASSERT_TRUE(server.start(shared_test_pki().server_pem, shared_test_pki().server_key, quiet));
  tls_client_context other;
  ASSERT_TRUE(other.ok());
  EXPECT_NE(other.get(), tls.get());
  EXPECT_EQ(other.ca_file(), "");
  EXPECT_EQ(tls.ca_file(), shared_test_pki().ca_pem);
  // Each attempt uses a new record and waits until its socket is destroyed, so the next attempt
  // starts with no socket left; the result is "connected" or the recorded failure text.
  auto connect_with = [&](tls_client_context& context) {
    socket_record& record = records.emplace_back();
    recording_socket* socket = connect_tls(&record, server.port, "localhost", true, context.get());
    // A failed socket ends on its own; only a connected one has to be closed to reach the
    // destroyed state.
    if (record.connected) socket->close_delayed("done");
    EXPECT_TRUE(run_loop_until([&] { return record.destroyed; }));
    return record.connected ? std::string("connected") : record.connect_failure;
  };
  // The second context has no CA file, so the server's certificate cannot be traced to a trusted
  // issuer.
  EXPECT_EQ(connect_with(other), "certificate verify failed: unable to get local issuer certificate");
  EXPECT_EQ(connect_with(tls), "connected");
  // Giving the CA to an existing context is enough for its next connection.
  ASSERT_EQ(other.set_ca_file(shared_test_pki().ca_pem.c_str()), 1);
  EXPECT_EQ(connect_with(other), "connected");
}

TEST_F(TlsSocket, EchoBothWaysWithRandomChunkSizes) {
  s_server_process server;
  ASSERT_TRUE(server.start(shared_test_pki().server_pem, shared_test_pki().server_key, quiet));
  socket_record& record = records.emplace_back();
  recording_socket* socket = connect_tls(&record, server.port);
  ASSERT_TRUE(record.connected) << record.connect_failure;
  EXPECT_EQ(socket->state, 9);

  std::string to_server = random_bytes(300000, 21);
  std::string to_client = random_bytes(200000, 22);
  // A fixed seed makes the chunk sizes the same on every run, so a failure can be reproduced.
  std::mt19937 generator(23);
  size_t sent = 0, fed = 0;
  ASSERT_TRUE(run_loop_until([&] {
    if (sent < to_server.size()) {
      // Chunks are 1 to 20000 bytes, capped at what is left; sent advances by what write_bytes
      // reports.
      size_t chunk = std::min<size_t>(1 + generator() % 20000, to_server.size() - sent);
      sent += static_cast<size_t>(socket->write_bytes(to_server.data() + sent, static_cast<int>(chunk)));
    }
    if (fed < to_client.size()) {
      size_t chunk = std::min<size_t>(1 + generator() % 9000, to_client.size() - fed);
      // Bytes written to the server's stdin are sent to the client over TLS, in 1 to 9000 byte
      // pieces.
      server.write_stdin(to_client.substr(fed, chunk));
      fed += chunk;
    }
    // The loop stops only when both directions have delivered their full size, with a 60 second
    // limit.
    return record.received.size() >= to_client.size() && server.output().size() >= to_server.size();
  }, 60.0));
  EXPECT_EQ(sha256_hex(record.received), sha256_hex(to_client));
  EXPECT_EQ(sha256_hex(server.output()), sha256_hex(to_server));
  // A clean transfer records no close of any kind.
  EXPECT_TRUE(record.closes.empty());
}

TEST_F(TlsSocket, DelayedCloseSendsEverythingThenTheCloseNotification) {
  s_server_process server;
  // Not quiet: the server prints what it receives, then "DONE" for a close notification (or
  // "ERROR" for a connection that ended without one).
  ASSERT_TRUE(server.start(shared_test_pki().server_pem, shared_test_pki().server_key, {}));
  socket_record& record = records.emplace_back();
  recording_socket* socket = connect_tls(&record, server.port);
  ASSERT_TRUE(record.connected) << record.connect_failure;
  std::string data = random_bytes(1 << 20, 31);
  // The whole 1 MiB payload is queued in one call, so the delayed close below must first drain all
  // of it.
  socket->write_bytes(data.data(), static_cast<int>(data.size()));
  // Refreshes the loop clock before the delayed close is scheduled.
  update_loop_clock();
  socket->close_delayed("finished");
  ASSERT_TRUE(run_loop_until([&] { return record.destroyed; }));
  // (The readiness probe's connection printed an "ERROR" of its own before the data.)
  ASSERT_TRUE(run_loop_until([&] {
    std::string output = server.output();
    // Only a marker past the payload's length counts: with 1 MiB of data, an "ERROR\n" from the
    // earlier probe near the start of the output is ignored.
    size_t done = output.rfind("DONE\n"), error = output.rfind("ERROR\n");
    return (done != std::string::npos && done > data.size()) || (error != std::string::npos && error > data.size());
  }, 30.0, 10));
  std::string output = server.output();
  // The payload is located by its first 64 bytes, because the probe's output comes before it.
  size_t start = output.find(data.substr(0, 64));
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(sha256_hex(output.substr(start, data.size())), sha256_hex(data));
  // There must be room for the five bytes of "DONE\n" right after the payload.
  ASSERT_GE(output.size(), start + data.size() + 5);
  // "DONE" right behind the last payload byte shows that all the data went out before the close
  // notification.
  EXPECT_EQ(output.compare(start + data.size(), 5, "DONE\n"), 0) << output.substr(start + data.size(), 200);
  // Exactly one close is recorded, and a delayed close carries the "delayed: " prefix before its
  // reason.
  ASSERT_EQ(record.closes.size(), 1u);
  EXPECT_EQ(record.closes[0], "delayed: finished");
}

TEST_F(TlsSocket, PeerCloseNotificationEndsTheConnection) {
  s_server_process server;
  // In its reversing mode the server answers a "CLOSE" line with a close notification.
  ASSERT_TRUE(server.start(shared_test_pki().server_pem, shared_test_pki().server_key, {"-rev", "-quiet"}));
  socket_record& record = records.emplace_back();
  recording_socket* socket = connect_tls(&record, server.port);
  ASSERT_TRUE(record.connected) << record.connect_failure;
  // The "CLOSE\n" line makes the server answer with a close notification, which this socket sees
  // on its next read.
  socket->write_text("CLOSE\n");
  ASSERT_TRUE(run_loop_until([&] { return record.destroyed; }));
  ASSERT_FALSE(record.closes.empty());
  // The peer's close notification is reported as a failure whose text is "ssl close on read".
  EXPECT_EQ(record.closes[0], "failed: ssl close on read");
}

TEST_F(TlsSocket, PeerResetEndsTheConnectionWithTheNetworkError) {
  s_server_process server;
  ASSERT_TRUE(server.start(shared_test_pki().server_pem, shared_test_pki().server_key, quiet));
  socket_record& record = records.emplace_back();
  recording_socket* socket = connect_tls(&record, server.port);
  ASSERT_TRUE(record.connected) << record.connect_failure;
  // A stopped server leaves our data unread in its socket, so its death resets the connection.
  server.signal(SIGSTOP);
  std::string data = random_bytes(50000, 41);
  socket->write_bytes(data.data(), static_cast<int>(data.size()));
  // Waits until the socket's own queues are empty, so all 50000 bytes are in the kernel buffers
  // the stopped server never reads.
  ASSERT_TRUE(run_loop_until([&] { return socket->requeued_frame == nullptr && socket->output().is_empty(); }));
  // Killing a process with unread data in its socket makes the kernel send a reset instead of an
  // orderly close.
  server.stop();
  ASSERT_TRUE(run_loop_until([&] { return record.destroyed; }));
  ASSERT_FALSE(record.closes.empty());
  EXPECT_EQ(record.closes[0], "failed: connection aborted/reset");
}

TEST_F(TlsSocket, HandshakeFailuresGiveReadableReasons) {
  const test_pki& pki = shared_test_pki();
  struct {
    const char* name;
    std::string cert, key;
    std::vector<std::string> options;
    const char* host;
    const char* reason;
  } cases[] = {
      {"unknown CA", pki.rogue_pem, pki.rogue_key, quiet, "localhost",
       "certificate verify failed: unable to get local issuer certificate"},
      {"wrong host", pki.server_pem, pki.server_key, quiet, "game.example.org",
       "certificate verify failed: hostname mismatch"},
      {"old protocol only", pki.server_pem, pki.server_key,
       {"-quiet", "-tls1_1", "-cipher", "DEFAULT:@SECLEVEL=0"}, "localhost", "unexpected ssl close"},
  };
  // Each case gets its own server and record; the deque keeps earlier records valid while later
  // ones are added.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s_server_process server;
    ASSERT_TRUE(server.start(c.cert, c.key, c.options));
    socket_record& record = records.emplace_back();
    connect_tls(&record, server.port, c.host);
    EXPECT_FALSE(record.connected);
    EXPECT_EQ(record.connect_failure, c.reason);
    // The failed socket must be destroyed before this case's server goes out of scope.
    ASSERT_TRUE(run_loop_until([&] { return record.destroyed; }));
  }
}

TEST_F(TlsSocket, VerificationCanBeTurnedOffForOneConnection) {
  s_server_process server;
  ASSERT_TRUE(server.start(shared_test_pki().rogue_pem, shared_test_pki().rogue_key, quiet));
  socket_record& record = records.emplace_back();
  // With verification off, both the unknown issuer and the mismatched name are accepted.
  connect_tls(&record, server.port, "wrong.example.org", false);
  EXPECT_TRUE(record.connected) << record.connect_failure;
}

TEST_F(TlsSocket, AddressIsCheckedWhenNoHostNameIsGiven) {
  s_server_process server;
  ASSERT_TRUE(server.start(shared_test_pki().server_pem, shared_test_pki().server_key, quiet));
  socket_record& record = records.emplace_back();
  // An empty host name makes the check fall back to the connected address, 127.0.0.1.
  connect_tls(&record, server.port, "");
  EXPECT_TRUE(record.connected) << record.connect_failure;  // the certificate names 127.0.0.1
}

TEST_F(TlsSocket, ServerClosingDuringTheHandshakeFailsTheConnect) {
  loopback_listener listener;
  socket_record& record = records.emplace_back();
  // Built directly instead of through connect_tls, so the peer can be accepted and closed before
  // the loop runs the handshake.
  auto* socket = new recording_socket(&record, listener.port, true);
  socket->set_tls_client_context(tls.get());
  ASSERT_EQ(socket->start_connection("127.0.0.1", listener.port), 1);
  int peer = listener.accept_one();
  ASSERT_GE(peer, 0);
  ::close(peer);
  // The peer closes without sending a byte of TLS, which the handshake reports as "unexpected ssl
  // close".
  ASSERT_TRUE(run_loop_until([&] { return record.connect_failures > 0; }));
  EXPECT_FALSE(record.connected);
  EXPECT_EQ(record.connect_failure, "unexpected ssl close");
}

TEST_F(TlsSocket, BufferedRecordsAreReadWithoutTheSocketBeingReadable) {
  s_server_process server;
  ASSERT_TRUE(server.start(shared_test_pki().server_pem, shared_test_pki().server_key, quiet));
  socket_record& record = records.emplace_back();
  recording_socket* socket = connect_tls(&record, server.port);
  ASSERT_TRUE(record.connected);
  // One pipe write the server sends as one record.
  std::string data = random_bytes(4000, 51);
  server.write_stdin(data);
  char small[10];
  std::string got;
  // Reads 10 bytes at a time straight from the socket, for up to 20000 tries with a 1 ms pause
  // after each empty read.
  for (int i = 0; i < 20000 && got.size() < sizeof small; ++i) {
    int count = socket->read_fd_raw(small, sizeof small);
    got.append(small, static_cast<size_t>(count));
    if (count == 0) usleep(1000);
  }
  ASSERT_EQ(got.size(), sizeof small);
  // Decrypted bytes still wait inside OpenSSL while the kernel socket holds nothing more, so a
  // readiness check on the descriptor alone would miss them.
  ASSERT_GT(SSL_pending(socket->ssl), 0);
  // The whole record has left the socket; one read pass must still deliver the rest.
  record.received = got;
  update_loop_clock();
  // One pass of read_sockets must take the rest of the record out of the OpenSSL buffer.
  read_sockets();
  EXPECT_EQ(record.received, data);
}
