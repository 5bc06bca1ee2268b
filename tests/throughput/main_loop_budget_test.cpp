// One main-loop iteration under a flood: it goes on reading in small pieces while data is waiting
// (within its time budget), stops when nothing more has come, and still writes what was queued
// for sending in the same iteration.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <string>
#include <thread>

#include "core/clock.h"
#include "net/main_loop.h"
#include "net/server_socket.h"
#include "net/socket_registry.h"
#include "tests/net/net_test_support.h"

namespace {

// Reads in pieces the size of the text connection's buffer and counts its input passes.
class small_read_socket : public recording_socket {
 public:
  small_read_socket(socket_record* record, int port) : recording_socket(record, port, false) {}
  void read_connected() override {
    char buffer[4096];
    int count = read_fd_raw(buffer, sizeof buffer);
    if (count > 0) {
      received.append(buffer, static_cast<size_t>(count));
      ++reads;
    }
  }
  std::string received;
  int reads = 0;
};

class MainLoopBudget : public ::testing::Test {
 protected:
  void SetUp() override {
    update_loop_clock();
    socket = new small_read_socket(&record, listener.port);
    ASSERT_EQ(socket->start_connection("127.0.0.1", listener.port), 1);
    peer = listener.accept_one();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(run_loop_until([&] { return record.connected || !record.closes.empty(); }));
    ASSERT_TRUE(record.connected);
  }
  void TearDown() override {
    if (peer >= 0) ::close(peer);
    drain_registry();
    EXPECT_EQ(krel_server_socket::socket_count, 0);
  }
  void send_from_peer(const std::string& data) {
    size_t at = 0;
    while (at < data.size()) {
      ssize_t n = ::send(peer, data.data() + at, data.size() - at, 0);
      ASSERT_GT(n, 0);
      at += static_cast<size_t>(n);
    }
  }
  // Waits (without running the loop) for what the client already sent to reach the peer.
  bool peer_has_data() {
    pollfd entry{peer, POLLIN, 0};
    return ::poll(&entry, 1, 2000) == 1;
  }

  socket_record record;
  loopback_listener listener;
  small_read_socket* socket = nullptr;
  int peer = -1;
};

TEST_F(MainLoopBudget, WaitingDataIsTakenInBySeveralReadsOfOneIterationEachFollowedByItsInputPass) {
  const std::string data = random_bytes(64 * 1024, 7);
  send_from_peer(data);
  int input_before = record.input_calls;
  // One read a pass would need 16 iterations; a pass that keeps reading needs one, or a few when
  // the machine is busy enough to spend the budget elsewhere.
  int iterations = 0;
  while (socket->received.size() < data.size() && iterations < 16) {
    main_loop_iteration();
    ++iterations;
  }
  EXPECT_EQ(socket->received, data);
  EXPECT_LE(iterations, 8);
  EXPECT_EQ(socket->reads, 16);
  // Every read's bytes were handed on before the next read.
  EXPECT_GE(record.input_calls - input_before, socket->reads);
}

TEST_F(MainLoopBudget, AnIdleIterationReadsOnceAndAsksNoFurther) {
  send_from_peer("look\n");
  ASSERT_TRUE(run_loop_until([&] { return socket->received == "look\n"; }));
  long extra_before = main_loop_extra_reads;
  long polls_before = socket_poll_call_count();
  main_loop_iteration();
  EXPECT_EQ(main_loop_extra_reads, extra_before);
  // The read pass, the write pass and at most one look for more.
  EXPECT_LE(socket_poll_call_count() - polls_before, 3);
}

TEST_F(MainLoopBudget, UnderAnEndlessFloodTheIterationEndsAndStillSendsTheTypedLine) {
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    const std::string chunk(16384, 'x');
    while (!stop) {
      pollfd entry{peer, POLLOUT, 0};
      if (::poll(&entry, 1, 20) == 1 && ::send(peer, chunk.data(), chunk.size(), MSG_DONTWAIT) < 0) continue;
    }
  });
  ASSERT_TRUE(run_loop_until([&] { return socket->reads > 4; }));
  socket->write_text("typed line\n");
  main_loop_iteration();  // must come back although the flood never pauses
  bool arrived = peer_has_data();
  stop = true;
  flood.join();
  ASSERT_TRUE(arrived) << "the typed line waited for a later iteration";
  char buffer[64] = {0};
  ASSERT_GT(::recv(peer, buffer, sizeof buffer - 1, 0), 0);
  EXPECT_STREQ(buffer, "typed line\n");
}

}  // namespace
