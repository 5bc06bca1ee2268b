// The timeout-driven outgoing socket, plain and over TLS, against loopback peers.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "net/network_errors.h"
#include "net/tcp_socket.h"
#include "net/tls_context.h"
#include "tests/net/net_test_support.h"

namespace {

sockaddr_in loopback() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Every test gets a fresh client context that trusts the shared test CA, so no trust settings
// carry over between tests.
class TcpSocket : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Fails the whole suite up front when the shared certificates could not be made, instead of
    // failing each TLS test separately.
    ASSERT_TRUE(shared_test_pki().ok);
  }
  void SetUp() override {
    ASSERT_TRUE(tls.ok());
    // set_ca_file reports success with 1; a context without the CA would fail every verified
    // handshake below.
    ASSERT_EQ(tls.set_ca_file(shared_test_pki().ca_pem.c_str()), 1);
  }
  // The client context the test's connections are made with.
  tls_client_context tls;
};

}  // namespace

TEST_F(TcpSocket, PlainConnectReadWriteTimeoutAndPeerClose) {
  loopback_listener listener;
  krel_tcp_socket socket;
  // With the listener already bound, the kernel finishes the TCP handshake into its backlog, so
  // the call returns 1 and reports the connected state before anything has been accepted.
  ASSERT_EQ(socket.start_nonblocking_connect(loopback(), listener.port, 5000), 1);
  EXPECT_EQ(socket.state(), krel_tcp_socket::state_connected);
  int peer = listener.accept_one();
  ASSERT_GE(peer, 0);

  // The write returns the number of bytes handed to the connection, here all 4.
  EXPECT_EQ(socket.nonblocking_write("ping", 4, 5000), 4);
  char buffer[16] = {0};
  ASSERT_EQ(::recv(peer, buffer, sizeof buffer, 0), 4);
  // Nothing to read: the wait runs out, the connection stays.
  EXPECT_EQ(socket.nonblocking_read(buffer, sizeof buffer, 50), 0);
  // A read that times out returns 0 and leaves the state alone, so a caller can keep polling.
  EXPECT_EQ(socket.state(), krel_tcp_socket::state_connected);
  ::send(peer, "pong", 4, 0);
  EXPECT_EQ(socket.nonblocking_read(buffer, sizeof buffer, 5000), 4);
  EXPECT_EQ(std::string(buffer, 4), "pong");

  ::close(peer);
  // After the peer closes, the read returns -1; a read_error of 0 is what tells an orderly end of
  // stream apart from a network error.
  EXPECT_EQ(socket.nonblocking_read(buffer, sizeof buffer, 5000), -1);
  EXPECT_EQ(socket.read_error(), 0);  // a clean end
  EXPECT_EQ(socket.state(), krel_tcp_socket::state_unconnected);
  // Once unconnected, a read fails at once even with a zero wait, and read_error now carries
  // krel_net_not_connected.
  EXPECT_EQ(socket.nonblocking_read(buffer, sizeof buffer, 0), -1);
  EXPECT_EQ(socket.read_error(), krel_net_not_connected);
}

TEST_F(TcpSocket, RefusedConnectLeavesTheSocketUnconnected) {
  krel_tcp_socket socket;
  // Nothing listens on that port; either refused or reset is accepted, since the test allows for
  // both ways the failure can be reported.
  EXPECT_EQ(socket.start_nonblocking_connect(loopback(), unused_loopback_port(), 5000), -1);
  EXPECT_TRUE(socket.error() == krel_net_connection_reset || socket.error() == krel_net_connection_refused)
      << socket.error();
  EXPECT_EQ(socket.state(), krel_tcp_socket::state_unconnected);
  // Reusable afterwards.
  loopback_listener listener;
  // A failed connect leaves the object reusable; the same socket then connects to a live listener.
  EXPECT_EQ(socket.start_nonblocking_connect(loopback(), listener.port, 5000), 1);
  socket.close();
}

TEST_F(TcpSocket, TlsSwitchOnlyWhileUnconnected) {
  loopback_listener listener;
  krel_tcp_socket socket;
  EXPECT_EQ(socket.enable_ssl(tls.get()), 1);
  // Enabling twice still returns 1 and keeps TLS on.
  EXPECT_EQ(socket.enable_ssl(tls.get()), 1);  // noticed, stays enabled
  EXPECT_TRUE(socket.ssl_enabled());
  EXPECT_EQ(socket.disable_ssl(), 1);
  ASSERT_EQ(socket.start_nonblocking_connect(loopback(), listener.port, 5000), 1);
  // Once connected, both switches return 0 and leave the TLS setting as it was.
  EXPECT_EQ(socket.enable_ssl(tls.get()), 0);
  EXPECT_EQ(socket.disable_ssl(), 0);
  // A second connect on a connected socket returns -1 with krel_net_is_connected rather than
  // replacing the connection.
  EXPECT_EQ(socket.start_nonblocking_connect(loopback(), listener.port, 5000), -1);
  EXPECT_EQ(socket.error(), krel_net_is_connected);
  socket.close();
}

TEST_F(TcpSocket, TlsTransfersBothWays) {
  s_server_process server;
  ASSERT_TRUE(server.start(shared_test_pki().server_pem, shared_test_pki().server_key, {"-quiet"}));
  krel_tcp_socket socket;
  socket.enable_ssl(tls.get());
  // The certificate is checked against this name during the handshake.
  socket.set_tls_host_name("localhost");
  // A result of 1 means both the TCP connect and the TLS handshake finished within the 10000 ms
  // wait; failure_reason is printed otherwise.
  ASSERT_EQ(socket.start_nonblocking_connect(loopback(), server.port, 10000), 1) << socket.failure_reason();
  EXPECT_EQ(socket.state(), krel_tcp_socket::state_connected);

  std::string up = random_bytes(100000, 61), down = random_bytes(70000, 62);
  size_t sent = 0;
  while (sent < up.size()) {
    // Each call offers at most 7000 bytes and may accept fewer, so sent advances by the returned
    // count; 100000 bytes take at least 15 calls.
    int count = socket.nonblocking_write(up.data() + sent, static_cast<int>(std::min<size_t>(7000, up.size() - sent)), 10000);
    ASSERT_GE(count, 0);
    sent += static_cast<size_t>(count);
  }
  server.write_stdin(down);
  std::string got;
  char buffer[5000];
  // Up to 2000 reads of 100 ms each; a read that times out returns 0 and appends nothing.
  for (int i = 0; i < 2000 && got.size() < down.size(); ++i) {
    int count = socket.nonblocking_read(buffer, sizeof buffer, 100);
    ASSERT_GE(count, 0);
    got.append(buffer, static_cast<size_t>(count));
  }
  EXPECT_EQ(sha256_hex(got), sha256_hex(down));
  // The server's output arrives through a separate process, so it is polled for up to 3000 rounds
  // of 10 ms.
  for (int i = 0; i < 3000 && server.output().size() < up.size(); ++i) usleep(10000);
  EXPECT_EQ(sha256_hex(server.output()), sha256_hex(up));
  socket.close();
}

TEST_F(TcpSocket, RejectedCertificateFailsWithAReadableReason) {
  s_server_process server;
  ASSERT_TRUE(server.start(shared_test_pki().rogue_pem, shared_test_pki().rogue_key, {"-quiet"}));
  krel_tcp_socket socket;
  socket.enable_ssl(tls.get());
  socket.set_tls_host_name("localhost");
  // A failed certificate check ends the connect with -1 and krel_net_connection_reset, while
  // failure_reason keeps the readable verification text.
  EXPECT_EQ(socket.start_nonblocking_connect(loopback(), server.port, 10000), -1);
  EXPECT_EQ(socket.error(), krel_net_connection_reset);
  EXPECT_STREQ(socket.failure_reason(), "certificate verify failed: unable to get local issuer certificate");
  // The failed socket stays in the handshake state until close() is called, which is what returns
  // it to unconnected.
  EXPECT_EQ(socket.state(), krel_tcp_socket::state_tls_handshake);  // the caller closes
  socket.close();
  EXPECT_EQ(socket.state(), krel_tcp_socket::state_unconnected);
}

TEST_F(TcpSocket, SilentServerLeavesTheHandshakeInProgressAfterTheTimeout) {
  loopback_listener listener;
  krel_tcp_socket socket;
  socket.enable_ssl(tls.get());
  // Whether the TCP connect finishes at once or a moment later, the handshake carries on in the
  // waiting step and gives up only when the caller's time is over.
  EXPECT_EQ(socket.start_nonblocking_connect(loopback(), listener.port, 1000), 0);
  // A return of 0 means the connect is still in progress when the 1000 ms wait runs out, here
  // stuck in the TLS handshake.
  EXPECT_EQ(socket.state(), krel_tcp_socket::state_tls_handshake);
  int peer = listener.accept_one();
  ASSERT_GE(peer, 0);
  // Progress without waiting stays in the handshake; a peer that goes away fails it.
  EXPECT_EQ(socket.connect_progress(), krel_tcp_socket::state_tls_handshake);
  ::close(peer);
  // connect_progress is polled without waiting until it records an error, with a ceiling of 3000
  // rounds of 10 ms.
  for (int i = 0; i < 3000 && socket.error() == 0; ++i) {
    socket.connect_progress();
    usleep(10000);
  }
  EXPECT_EQ(socket.error(), krel_net_connection_reset);
  socket.close();
}
