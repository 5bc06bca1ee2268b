// Untrusted clients: garbage instead of the protocol, silence, floods, over-long lines and more
// connections than the server admits. Each is closed and logged while a player keeps playing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "net/tls_context.h"
#include "tests/net/net_test_support.h"
#include "tests/server_integration/demo_server_process.h"
#include "tests/server_integration/scripted_rpc_client.h"

namespace {

// A blocking connect only means the kernel accepted the connection; a refusal by the server shows
// afterwards as the peer closing.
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

// True once the peer has closed (end of stream or reset), reading and dropping what it sent.
bool closed_by_peer(int fd) {
  // poll with a zero timeout never waits: this drains whatever is pending and answers true on end
  // of stream or error, but false when nothing has arrived yet, so callers retry it inside
  // run_loop_until.
  char buffer[4096];
  for (;;) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0) return false;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) return true;
  }
}

class HostileClientsTest : public ::testing::Test {
 protected:
  // The client context the test's connections are made with.
  tls_client_context tls;
  void SetUp() override {
    ASSERT_TRUE(shared_demo_tls_material().ok);
    ASSERT_TRUE(tls.ok());
    ASSERT_EQ(tls.set_ca_file(shared_demo_tls_material().ca_pem().c_str()), 1);
  }
  // plain_ holds raw descriptors so they are closed even when an assertion ends the test early.
  void TearDown() override {
    drain_registry();
    for (int fd : plain_) ::close(fd);
  }
  // A TLS client of our own on a port, connected when the loop has run.
  recording_socket* tls_peer(socket_record* record, int port) {
    // The loop clock is updated before the socket is built, and the connection completes only as
    // the test's loop runs.
    update_loop_clock();
    auto* socket = new recording_socket(record, port, true);
    socket->set_tls_client_context(tls.get());
    socket->set_tls_host_name("127.0.0.1");
    socket->start_connection("127.0.0.1", port);
    return socket;
  }
  bool still_plays(rpc_client_record& r, scripted_rpc_client* player) {
    // Marking the packet count first means only replies to this "look" count.
    size_t mark = r.packets.size();
    player->send_line("look");
    return wait_for_text_since(r, mark, ";smap;", 20) && !r.closed;
  }

  demo_server_process server;
  std::vector<int> plain_;
};

TEST_F(HostileClientsTest, EachBadClientIsClosedAndLoggedWhileAPlayerPlays) {
  // A 3 s authentication limit lets the silent TLS case be closed well within the wait below.
  ASSERT_TRUE(server.start({"--auth-timeout", "3"}));
  rpc_client_record player_record;
  scripted_rpc_client* player = connect_new_character(player_record, server.rpc_port, tls.get(), "Steady", "steady-pass");
  ASSERT_NE(player, nullptr) << player_record.text;

  struct hostile {
    const char* what;
    bool rpc_port;
    std::string payload;    // sent once the TLS connection is up
    const char* log_reason;  // what the server's log names
  };
  std::string long_lines;
  // Seven lines of 5000 'x' each, 35007 bytes in all.
  for (int i = 0; i < 7; ++i) long_lines += std::string(5000, 'x') + "\n";
  const hostile cases[] = {
      {"a wrong negotiation line", true, "HELLO THERE\n", "dropped"},
      {"garbage frames after the negotiation", true,
       "REQUEST krel_proto_rpc_1.0\n" + random_bytes(3000, 7), "dropped"},
      {"a client that never authenticates", true, "", "authentication time limit"},
      {"an input flood on the text port", false, std::string(200000, 'a'), "input flood"},
      {"over-long lines on the text port", false, long_lines, "over-long lines"},
  };
  std::vector<std::unique_ptr<socket_record>> records;
  std::vector<recording_socket*> sockets;
  for (const auto& c : cases) {
    records.push_back(std::make_unique<socket_record>());
    sockets.push_back(tls_peer(records.back().get(), c.rpc_port ? server.rpc_port : server.text_port));
  }
  // Every TLS handshake finishes before any payload goes out, so each case tests what follows the
  // handshake.
  ASSERT_TRUE(run_loop_until([&] {
    for (auto& r : records)
      if (!r->connected) return false;
    return true;
  }, 20));
  // The case with an empty payload sends nothing; its silence is the test.
  for (size_t i = 0; i < sockets.size(); ++i)
    if (!cases[i].payload.empty()) sockets[i]->write_bytes(cases[i].payload.data(), static_cast<int>(cases[i].payload.size()));

  // A plain connection that never starts TLS, and one that sends text instead.
  int silent = plain_connect(server.text_port);
  int plain_text = plain_connect(server.rpc_port);
  ASSERT_GE(silent, 0);
  ASSERT_GE(plain_text, 0);
  plain_ = {silent, plain_text};
  // 27 is the length of the literal without its terminator.
  ASSERT_GT(::send(plain_text, "REQUEST krel_proto_rpc_1.0\n", 27, 0), 0);

  bool all_closed = run_loop_until([&] {
    for (auto& r : records)
      if (r->closes.empty()) return false;
    return closed_by_peer(silent) && closed_by_peer(plain_text);
  }, 30, 5);
  // Checked per case before the assertion, so a failure names every client left open.
  for (size_t i = 0; i < records.size(); ++i)
    EXPECT_FALSE(records[i]->closes.empty()) << cases[i].what << " was not closed";
  ASSERT_TRUE(all_closed);
  // rfind at position 0 is a prefix test.
  EXPECT_EQ(records[0]->received.rfind("NACK ", 0), 0u) << "a refused negotiation is answered first";

  std::string log = server.log();
  for (const auto& c : cases) EXPECT_NE(log.find(c.log_reason), std::string::npos) << c.what << "\n" << log;
  // No case row carries this reason; it is expected from the plain connections, which never
  // complete TLS.
  EXPECT_NE(log.find("handshake time limit"), std::string::npos) << log;
  EXPECT_TRUE(still_plays(player_record, player));
  EXPECT_FALSE(player_record.closed) << player_record.close_reason;
}

TEST_F(HostileClientsTest, ConnectionsBeyondTheCapAreRefusedAtOnce) {
  // The player plus two plain connections fill the three places, so the next one is over the cap.
  ASSERT_TRUE(server.start({"--max-connections", "3"}));
  rpc_client_record player_record;
  scripted_rpc_client* player = connect_new_character(player_record, server.rpc_port, tls.get(), "Capped", "capped-pass");
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 2; ++i) plain_.push_back(plain_connect(server.text_port));
  int refused = plain_connect(server.text_port);
  ASSERT_GE(refused, 0);
  plain_.push_back(refused);
  ASSERT_TRUE(run_loop_until([&] { return closed_by_peer(refused); }, 10, 5));
  EXPECT_FALSE(closed_by_peer(plain_[0]));
  EXPECT_TRUE(server.wait_for_log("refused, 3 connections open", 5)) << server.log();
  EXPECT_TRUE(still_plays(player_record, player));

  // Once a place is free, a new client is admitted again.
  ::close(plain_[0]);
  // Removed so TearDown does not close it a second time.
  plain_.erase(plain_.begin());
  // Waits until the server logs the drop, so the freed place is counted before the next client
  // connects.
  ASSERT_TRUE(run_loop_until([&] { return server.log().find("dropped") != std::string::npos; }, 10, 20));
  s_client_child next;
  ASSERT_TRUE(next.start(server.text_port));
  EXPECT_TRUE(next.wait_for_output("By what name", 20)) << server.log();
}

}  // namespace
