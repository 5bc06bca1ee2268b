// The demo server's limits end to end: connections per address, idle sessions, and a client key
// the root did not endorse, which hears the rejecting verdict instead of a dropped connection.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "core/clock.h"
#include "net/tls_context.h"
#include "tests/net/net_test_support.h"
#include "tests/rpc/test_keys.h"
#include "tests/server_integration/demo_server_process.h"
#include "tests/server_integration/scripted_rpc_client.h"

namespace {

int plain_connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Waits up to timeout_ms for the peer to close (end of stream or reset).
bool closed_within(int fd, int timeout_ms) {
  pollfd entry{fd, POLLIN, 0};
  if (::poll(&entry, 1, timeout_ms) <= 0) return false;
  char byte;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

class ServerLimitsTest : public ::testing::Test {
 protected:
  // The client context the test's connections are made with.
  tls_client_context tls;
  void SetUp() override {
    ASSERT_TRUE(shared_demo_tls_material().ok);
    ASSERT_TRUE(tls.ok());
    ASSERT_EQ(tls.set_ca_file(shared_demo_tls_material().ca_pem().c_str()), 1);
  }
  void TearDown() override { drain_registry(); }
  demo_server_process server;
};

TEST_F(ServerLimitsTest, ConnectionsBeyondThePerAddressCapAreRefused) {
  ASSERT_TRUE(server.start({"--max-per-address", "2", "--debug", "2"}));
  // One at a time: the server takes the two listeners in its own order, so the third connection
  // is made only once the first two hold their places.
  int first = plain_connect(server.rpc_port);
  ASSERT_TRUE(server.wait_for_log(" accepted", 20)) << server.log();
  int second = plain_connect(server.text_port);
  ASSERT_TRUE(server.wait_for_log("text 127.0.0.1", 20)) << server.log();
  int third = plain_connect(server.rpc_port);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_GE(third, 0);
  EXPECT_TRUE(closed_within(third, 10000));
  EXPECT_FALSE(closed_within(first, 200));
  EXPECT_TRUE(server.wait_for_log("2 connections open from this address", 10)) << server.log();
  // A place given back is free again, once the server has noticed the close (a loaded machine
  // may take a while: the deadline is 30 s).
  ::close(first);
  int fourth = -1;
  bool admitted = false;
  for (int attempt = 0; attempt < 150 && !admitted; ++attempt) {
    fourth = plain_connect(server.rpc_port);
    admitted = fourth >= 0 && !closed_within(fourth, 200);
    if (!admitted && fourth >= 0) ::close(fourth);
  }
  EXPECT_TRUE(admitted);
  for (int fd : {second, third, fourth})
    if (fd >= 0) ::close(fd);
}

TEST_F(ServerLimitsTest, AnIdleSessionIsClosedWithAWord) {
  ASSERT_TRUE(server.start({"--idle-timeout", "10"}));
  rpc_client_record player;
  ASSERT_NE(connect_new_character(player, server.rpc_port, tls.get(), "Sleepy", "sleepy-pass"), nullptr) << player.text;
  EXPECT_TRUE(run_loop_until([&] { return player.closed || player.destroyed; }, 30, 5));
  EXPECT_NE(player.text.find("idle too long"), std::string::npos) << player.text.substr(player.text.size() - 300) << player.close_reason;
  EXPECT_TRUE(server.wait_for_log("idle time limit", 10)) << server.log();
}

TEST_F(ServerLimitsTest, AnUnendorsedClientKeyHearsTheRejectingVerdict) {
  ASSERT_TRUE(server.start());
  rpc_client_record record;
  update_loop_clock();
  new scripted_rpc_client(&record, server.rpc_port, tls.get(), &test_keys().rogue_server);
  EXPECT_TRUE(run_loop_until([&] { return !record.failure.empty() || record.destroyed; }, 20, 1));
  EXPECT_FALSE(record.authenticated);
  EXPECT_EQ(record.failure, "Client Credentials Rejected");
  EXPECT_TRUE(server.wait_for_log("Bad Client Public Key", 10)) << server.log();
}

}  // namespace
