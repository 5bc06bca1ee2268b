// Fifty abusive connections against the demo server while one player walks and fights. The abuse
// runs in a child process with its own loop, so the player's round trips measure the server and
// not the test's own TLS and RSA work. Prints the figures (round trips, server memory, connections
// held); asserts that the player plays on, the abusers are cut off and the memory stays bounded.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "net/tls_context.h"
#include "tests/net/net_test_support.h"
#include "tests/server_integration/demo_server_process.h"
#include "tests/server_integration/scripted_rpc_client.h"

namespace {

using steady = std::chrono::steady_clock;

constexpr int guessers = 20;     // authenticated clients guessing a character's password
constexpr int slow_shakers = 10; // a TLS ClientHello a byte at a time
constexpr int half_open = 10;    // TCP connected, TLS never started
constexpr int garbage = 10;      // negotiation, then random bytes as frames
constexpr double abuse_seconds = 30;

long rss_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  return -1;
}

int plain_connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  return fd;
}

// True once the server has closed the plain connection (what it sent is dropped).
bool plain_closed(int fd) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return true;
    if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
  }
}

struct abuse_counts {
  int opened = 0;       // connections the abusers opened in all
  int cut_off = 0;      // of those, closed by the server
  int guesses = 0;      // password guesses sent
  int peak_open = 0;    // most abusive connections open at once
};

// The child: keeps every kind of abuser at its number, replacing each one the server cuts off.
// tls: the client context the abusers' TLS connections are made with.
abuse_counts run_abusers(int rpc_port, int text_port, SSL_CTX* tls) {
  abuse_counts counts;
  std::deque<std::unique_ptr<rpc_client_record>> guess_records;
  std::vector<rpc_client_record*> guessing;
  std::vector<scripted_rpc_client*> guess_clients;
  std::vector<int> guess_stage;
  std::deque<std::unique_ptr<socket_record>> garbage_records;
  std::vector<socket_record*> garbaging;
  std::vector<int> slow_fds, slow_sent, half_fds;
  const std::string hello = random_bytes(300, 11);
  unsigned seed = 100;

  auto new_guesser = [&](size_t slot) {
    update_loop_clock();
    guess_records.push_back(std::make_unique<rpc_client_record>());
    guess_clients[slot] = new scripted_rpc_client(guess_records.back().get(), rpc_port, tls);
    guessing[slot] = guess_records.back().get();
    guess_stage[slot] = 0;
    ++counts.opened;
  };
  auto new_garbage = [&](size_t slot) {
    update_loop_clock();
    garbage_records.push_back(std::make_unique<socket_record>());
    auto* socket = new recording_socket(garbage_records.back().get(), rpc_port, true);
    socket->set_tls_client_context(tls);
    socket->set_tls_host_name("127.0.0.1");
    socket->start_connection("127.0.0.1", rpc_port);
    garbaging[slot] = garbage_records.back().get();
    ++counts.opened;
  };
  guessing.resize(guessers);
  guess_clients.resize(guessers);
  guess_stage.resize(guessers);
  garbaging.resize(garbage);
  for (int i = 0; i < guessers; ++i) new_guesser(i);
  for (int i = 0; i < garbage; ++i) new_garbage(i);
  for (int i = 0; i < slow_shakers; ++i) {
    slow_fds.push_back(plain_connect(rpc_port));
    slow_sent.push_back(0);
    ++counts.opened;
  }
  for (int i = 0; i < half_open; ++i) {
    half_fds.push_back(plain_connect(i % 2 ? rpc_port : text_port));
    ++counts.opened;
  }
  counts.peak_open = guessers + garbage + slow_shakers + half_open;

  auto end = steady::now() + std::chrono::duration<double>(abuse_seconds);
  auto next_byte = steady::now();
  run_loop_until([&] {
    for (int i = 0; i < guessers; ++i) {
      rpc_client_record* r = guessing[i];
      if (r->destroyed || r->closed) {
        ++counts.cut_off;
        new_guesser(i);
        continue;
      }
      if (guess_stage[i] == 0 && r->authenticated && r->text.find("By what name") != std::string::npos) {
        // The name and three guesses typed ahead: the server holds them while each is hashed.
        guess_clients[i]->send_line("Victim");
        for (int guess = 0; guess < 3; ++guess)
          guess_clients[i]->send_line("guess-" + std::to_string(seed++));
        counts.guesses += 3;
        guess_stage[i] = 1;
      }
    }
    for (int i = 0; i < garbage; ++i) {
      socket_record* r = garbaging[i];
      if (!r->closes.empty() || r->destroyed) {
        ++counts.cut_off;
        new_garbage(i);
      }
    }
    bool byte_due = steady::now() >= next_byte;
    if (byte_due) next_byte = steady::now() + std::chrono::seconds(1);
    for (int i = 0; i < slow_shakers; ++i) {
      if (plain_closed(slow_fds[i])) {
        ::close(slow_fds[i]);
        ++counts.cut_off;
        slow_fds[i] = plain_connect(rpc_port);
        slow_sent[i] = 0;
        ++counts.opened;
      } else if (byte_due && slow_sent[i] < static_cast<int>(hello.size())) {
        if (::send(slow_fds[i], hello.data() + slow_sent[i], 1, MSG_NOSIGNAL) == 1) ++slow_sent[i];
      }
    }
    for (int i = 0; i < half_open; ++i) {
      if (plain_closed(half_fds[i])) {
        ::close(half_fds[i]);
        ++counts.cut_off;
        half_fds[i] = plain_connect(i % 2 ? rpc_port : text_port);
        ++counts.opened;
      }
    }
    return steady::now() >= end;
  }, abuse_seconds + 10, 2);
  return counts;
}

class ServerAbuseTest : public ::testing::Test {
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

TEST_F(ServerAbuseTest, APlayerPlaysOnWhileFiftyConnectionsAbuseTheServer) {
  // Real password hashing (the server's default rounds); room for the abusers from one address.
  ASSERT_TRUE(server.start({"--auth-timeout", "5", "--max-per-address", "80", "--max-connections", "100"}));
  // The character the guessers go after.
  {
    rpc_client_record victim;
    scripted_rpc_client* client = connect_new_character(victim, server.rpc_port, tls.get(), "Victim", "victim-pass");
    ASSERT_NE(client, nullptr) << victim.text;
    client->send_line("quit");
    ASSERT_TRUE(run_loop_until([&] { return victim.destroyed; }, 20));
  }
  drain_registry();

  // Forked while the registry is empty: the child shares no socket with the player.
  std::string counts_path = server.data_dir + "/abuse-counts.txt";
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    debug_level = 0;  // every refused handshake would log a notice
    abuse_counts c = run_abusers(server.rpc_port, server.text_port, tls.get());
    FILE* out = std::fopen(counts_path.c_str(), "w");
    if (out) {
      std::fprintf(out, "%d %d %d %d\n", c.opened, c.cut_off, c.guesses, c.peak_open);
      std::fclose(out);
    }
    ::_exit(0);
  }

  rpc_client_record player;
  scripted_rpc_client* walker = connect_new_character(player, server.rpc_port, tls.get(), "Walker", "walker-pass");
  ASSERT_NE(walker, nullptr) << player.text;
  // Let the abusers reach their numbers before measuring.
  run_loop_until([] { return false; }, 4, 5);
  long rss_start = rss_kb(server.pid()), rss_peak = rss_start;

  // Walk the road and back, and fight the rat, at a pace the command limit allows (8 a second).
  const std::vector<std::string> route = {"east", "east", "west", "west", "open south", "south", "down",
                                          "kill rat", "look", "flee", "look", "up", "north", "look"};
  std::vector<double> round_trips;
  auto measure_end = steady::now() + std::chrono::duration<double>(abuse_seconds - 8);
  size_t step = 0;
  while (steady::now() < measure_end && !player.closed) {
    auto started = steady::now();
    size_t mark = player.packets.size();
    walker->send_line(route[step++ % route.size()]);
    // Every command ends with a prompt; the first text back is the round trip.
    if (!run_loop_until([&] { return player.has_since(mark, "text_block", ""); }, 10, 0)) break;
    for (size_t i = mark; i < player.packets.size(); ++i)
      if (player.packets[i].service == "text_block") {
        round_trips.push_back(std::chrono::duration<double, std::milli>(player.packets[i].at - started).count());
        break;
      }
    rss_peak = std::max(rss_peak, rss_kb(server.pid()));
    run_loop_until([&] { return steady::now() - started >= std::chrono::milliseconds(125); }, 1, 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  run_loop_until([] { return false; }, 6, 5);  // the abusers' connections time out and go
  long rss_end = rss_kb(server.pid());

  abuse_counts c;
  {
    std::ifstream in(counts_path);
    in >> c.opened >> c.cut_off >> c.guesses >> c.peak_open;
  }
  std::sort(round_trips.begin(), round_trips.end());
  ASSERT_GE(round_trips.size(), 50u) << player.text.substr(player.text.size() > 2000 ? player.text.size() - 2000 : 0);
  auto at = [&](double q) { return round_trips[std::min(round_trips.size() - 1, static_cast<size_t>(q * round_trips.size()))]; };
  std::printf("abuse: %d abusive connections held at once, %d opened in all, %d cut off by the server, %d guesses\n",
              c.peak_open, c.opened, c.cut_off, c.guesses);
  std::printf("abuse: player round trip over %zu commands: median %.1f ms, p99 %.1f ms, max %.1f ms\n",
              round_trips.size(), at(0.5), at(0.99), round_trips.back());
  std::printf("abuse: server RSS %ld kB at start, %ld kB peak, %ld kB after the abusers left\n", rss_start, rss_peak,
              rss_end);
  RecordProperty("p99_ms", std::to_string(at(0.99)));
  RecordProperty("rss_growth_kb", std::to_string(rss_end - rss_start));

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(player.closed) << player.close_reason;
  EXPECT_GE(c.peak_open, 50);
  EXPECT_GT(c.cut_off, 0) << "slow and half-open handshakes must be cut off";
  // Bounded, not a timing target: churning hostile connections must not leave memory behind.
#ifndef BRINDLEMARK_SANITIZED
  EXPECT_LT(rss_end - rss_start, 32 * 1024);
#endif
  std::string log = server.log();
  EXPECT_NE(log.find("wrong password"), std::string::npos);
  EXPECT_NE(log.find("time limit"), std::string::npos);
}

}  // namespace
