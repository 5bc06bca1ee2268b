// The registry passes and the plain (non-TLS) connection state machine on real loopback sockets.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/clock.h"
#include "net/main_loop.h"
#include "net/server_socket.h"
#include "net/socket_registry.h"
#include "net/tls_context.h"
#include "tests/net/net_test_support.h"

namespace {

// A deque keeps references to earlier records valid as emplace_back adds more, which the sockets'
// record pointers depend on.
class SocketRegistry : public ::testing::Test {
 protected:
  // Records outlive the sockets, which TearDown destroys at the latest.
  std::deque<socket_record> records;
  // Close and connect deadlines are compared with loop_clock.seconds, so each test starts with a
  // fresh clock.
  void SetUp() override { update_loop_clock(); }
  void TearDown() override {
    // Destroys whatever sockets a test left behind. Every test must end with no socket counted and
    // an empty list.
    drain_registry();
    EXPECT_EQ(krel_server_socket::socket_count, 0);
    EXPECT_EQ(krel_server_socket::socket_list_head, nullptr);
  }
};

// Connects a recording socket to the listener and returns the accepted peer descriptor.
int connect_plain(recording_socket** out, socket_record* record, loopback_listener& listener) {
  // The test never deletes this socket; the registry destroys it.
  auto* socket = new recording_socket(record, listener.port, false);
  *out = socket;
  // *out is set before the start is tried, so the caller still reaches the socket when this
  // returns -1.
  if (!socket->start_connection("127.0.0.1", listener.port)) return -1;
  int peer = listener.accept_one();
  // Waits until the connect succeeds or any close is recorded. The peer is returned in both cases,
  // so callers check record.connected.
  if (!run_loop_until([&] { return record->connected || !record->closes.empty(); })) return -1;
  return peer;
}

std::string read_all_until_closed(int fd) {
  std::string data;
  char buffer[65536];
  for (;;) {
    // A blocking recv: the loop ends only at the peer's close (0) or an error.
    ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    data.append(buffer, static_cast<size_t>(count));
  }
  return data;
}

}  // namespace

TEST_F(SocketRegistry, EmptyRegistryPollsNothingButStillRunsTheDestructChain) {
  socket_record& record = records.emplace_back();
  auto* socket = new recording_socket(&record, 1, false);
  // A reference count of 1 with a deadline already due makes the read pass unlink the socket but
  // park it on the destruct chain instead of freeing it.
  socket->reference_count = 1;
  socket->close_deadline = loop_clock.seconds;
  read_sockets();  // removed from the list, parked on the destruct chain
  EXPECT_EQ(krel_server_socket::socket_count, 0);
  EXPECT_FALSE(record.destroyed);
  // Taken after the list is empty; an unchanged count at the end shows that passes over an empty
  // registry never poll.
  long polls = socket_poll_call_count();
  write_sockets();
  EXPECT_FALSE(record.destroyed);  // still referenced
  socket->reference_count = 0;
  // With the reference dropped, one read, input and write round frees the parked socket and
  // empties the chain.
  read_sockets();
  process_socket_input();
  write_sockets();
  EXPECT_TRUE(record.destroyed);
  EXPECT_EQ(socket_poll_call_count(), polls);
  EXPECT_EQ(krel_server_socket::destruct_chain_head, nullptr);
}

TEST_F(SocketRegistry, CloseDeadlineDecidesRemovalReadingAndWriting) {
  loopback_listener listener;
  socket_record& now_record = records.emplace_back();
  socket_record& later_record = records.emplace_back();
  recording_socket* now_socket;
  recording_socket* later_socket;
  int now_peer = connect_plain(&now_socket, &now_record, listener);
  int later_peer = connect_plain(&later_socket, &later_record, listener);
  ASSERT_GE(now_peer, 0);
  ASSERT_GE(later_peer, 0);
  ASSERT_TRUE(now_record.connected && later_record.connected);

  // Both have something to read; the closing one must not read it any more, but must still write.
  ::send(later_peer, "unread", 6, 0);
  // Output is queued for later_socket, and its peer has already sent data for it to read.
  later_socket->write_text("still written");
  update_loop_clock();
  // One socket's deadline is due now and the other's is 1000 seconds away.
  now_socket->close_deadline = loop_clock.seconds;
  later_socket->close_deadline = loop_clock.seconds + 1000;
  // The read pass destroys the due socket at once. It skips reading the closing socket even though
  // data waits, which is why received stays empty.
  read_sockets();
  EXPECT_TRUE(now_record.destroyed);
  EXPECT_FALSE(later_record.destroyed);
  EXPECT_EQ(krel_server_socket::socket_count, 1);
  EXPECT_TRUE(later_record.received.empty());
  // The write pass still sends the closing socket's queued output; 13 is the length of "still
  // written".
  write_sockets();
  char buffer[64] = {0};
  ASSERT_EQ(::recv(later_peer, buffer, sizeof buffer, 0), 13);
  EXPECT_STREQ(buffer, "still written");
  // Output drained: the deadline comes forward and the next read pass removes the socket.
  write_sockets();
  // With its output drained, the write pass brings the deadline forward to now.
  EXPECT_EQ(later_socket->close_deadline, loop_clock.seconds);
  read_sockets();
  EXPECT_TRUE(later_record.destroyed);
  ::close(now_peer);
  ::close(later_peer);
}

TEST_F(SocketRegistry, PassesVisitSocketsAndTickOncePerSecond) {
  loopback_listener listener;
  socket_record& record = records.emplace_back();
  recording_socket* socket;
  int peer = connect_plain(&socket, &record, listener);
  ASSERT_GE(peer, 0);
  int ticks = record.ticks;
  int64_t first_second = loop_clock.seconds;
  // The loop is paced at 5 ms until the clock has moved on by two seconds.
  ASSERT_TRUE(run_loop_until([&] { return loop_clock.seconds >= first_second + 2; }, 30.0, 5));
  EXPECT_GT(record.input_calls, 0);
  // Allowing 1 to 3 ticks gives slack around the second boundaries the loop crossed.
  EXPECT_GE(record.ticks - ticks, 1);
  EXPECT_LE(record.ticks - ticks, 3);
  ::close(peer);
}

TEST_F(SocketRegistry, PortZeroIsRefusedWithoutCreatingASocket) {
  socket_record& record = records.emplace_back();
  auto* socket = new recording_socket(&record, 0, false);
  // start_connection refuses port 0 with 0, opens no descriptor and leaves the state at 0.
  EXPECT_EQ(socket->start_connection("127.0.0.1", 0), 0);
  EXPECT_FALSE(socket->network_socket.is_open());
  EXPECT_EQ(socket->state, 0);
}

// Nothing listens on an unused port, so the connect is refused. Either reported reason is
// accepted, and the socket must be destroyed afterwards.
TEST_F(SocketRegistry, RefusedConnectIsReportedAsAFailure) {
  int port = unused_loopback_port();
  socket_record& record = records.emplace_back();
  auto* socket = new recording_socket(&record, port, false);
  // Loopback may refuse at once (start fails and the next input pass gives up on the attempt) or
  // a moment later (the input pass sees the refusal); both must end in a failed connect.
  socket->start_connection("127.0.0.1", port);
  ASSERT_TRUE(run_loop_until([&] { return record.connect_failures > 0; }));
  EXPECT_FALSE(record.connected);
  EXPECT_TRUE(record.connect_failure == "connection refused" || record.connect_failure == "connection start timed out")
      << record.connect_failure;
  ASSERT_TRUE(run_loop_until([&] { return record.destroyed; }));
}

TEST_F(SocketRegistry, ConnectStillPendingAfterTenSecondsTimesOut) {
  // A listener that never accepts, with its backlog filled, leaves further connects pending.
  loopback_listener listener(0);
  // Four non-blocking connects fill the backlog of 0 on a listener that never accepts. The 200 ms
  // sleep lets them settle before the real connect starts.
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(listener.port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(fd);
  }
  usleep(200000);
  socket_record& record = records.emplace_back();
  auto* socket = new recording_socket(&record, listener.port, false);
  // A return of 1 with state 1 marks the connect as pending, with its deadline 10 seconds on from
  // the current loop second.
  ASSERT_EQ(socket->start_connection("127.0.0.1", listener.port), 1);
  ASSERT_EQ(socket->state, 1);
  EXPECT_EQ(socket->connect_deadline, loop_clock.seconds + 10);
  // A 60-second limit, paced at 20 ms, leaves room for the 10-second connect timeout to fire.
  ASSERT_TRUE(run_loop_until([&] { return record.connect_failures > 0; }, 60.0, 20));
  EXPECT_EQ(record.connect_failure, "connection start timed out");
  EXPECT_FALSE(record.connected);
  for (int fd : fillers) ::close(fd);
}

TEST_F(SocketRegistry, PeerCloseAndPeerResetFailTheTransport) {
  struct {
    bool reset;
    const char* reason;
  } cases[] = {{false, "failed: read fail"}, {true, "failed: connection aborted/reset (ret -21)"}};
  // An orderly close reads as "read fail". A close with SO_LINGER set to {1, 0} sends a reset,
  // which reports code -21 and its text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    loopback_listener listener;
    socket_record& record = records.emplace_back();
    recording_socket* socket;
    int peer = connect_plain(&socket, &record, listener);
    ASSERT_GE(peer, 0);
    ::send(peer, "hello", 5, 0);
    // Data already read before the close shows that the socket was working up to that point.
    ASSERT_TRUE(run_loop_until([&] { return record.received == "hello"; }));
    if (c.reset) {
      linger hard{1, 0};
      ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(peer);
    ASSERT_TRUE(run_loop_until([&] { return record.destroyed; }));
    ASSERT_FALSE(record.closes.empty());
    EXPECT_EQ(record.closes.front(), c.reason);
  }
}

TEST_F(SocketRegistry, DelayedCloseDrainsOneMegabyteThenCloses) {
  loopback_listener listener;
  socket_record& record = records.emplace_back();
  recording_socket* socket;
  int peer = connect_plain(&socket, &record, listener);
  ASSERT_GE(peer, 0);
  std::string data = random_bytes(1 << 20, 3);
  // The whole megabyte is accepted into the accumulator before anything goes out.
  ASSERT_EQ(socket->write_bytes(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
  uint64_t frames_before = krel_server_socket_writeable::total_frames_written;
  uint64_t bytes_before = krel_server_socket_writeable::total_bytes_written;
  update_loop_clock();
  // A delayed close allows 10 seconds to drain the output and logs its reason once.
  socket->close_delayed("done");
  EXPECT_EQ(socket->close_deadline, loop_clock.seconds + 10);
  ASSERT_EQ(record.closes.size(), 1u);
  EXPECT_EQ(record.closes[0], "delayed: done");

  // The peer reads less per iteration than a frame holds, so the kernel takes frames in part.
  std::string received;
  // Reads at most 8 KB per loop iteration without blocking, until the registry destroys the
  // socket.
  ASSERT_TRUE(run_loop_until([&] {
    char buffer[8192];
    ssize_t count = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count > 0) received.append(buffer, static_cast<size_t>(count));
    return record.destroyed;
  }));
  // The rest is read with blocking recv until the peer sees the close.
  received += read_all_until_closed(peer);
  EXPECT_EQ(received.size(), data.size());
  EXPECT_EQ(sha256_hex(received), sha256_hex(data));
  // Expects ceiling division into full frames. For instance, 10 bytes with a fill of 4 would take
  // 3 frames.
  const uint64_t expected_frames = (data.size() + krel_socket_buffer::max_fill - 1) / krel_socket_buffer::max_fill;
  EXPECT_EQ(krel_server_socket_writeable::total_frames_written - frames_before, expected_frames);
  EXPECT_EQ(krel_server_socket_writeable::total_bytes_written - bytes_before, data.size());
  ::close(peer);
}

TEST_F(SocketRegistry, FirstCloseWinsAndRecursiveClosesAreDropped) {
  loopback_listener listener;
  socket_record& record = records.emplace_back();
  recording_socket* socket;
  int peer = connect_plain(&socket, &record, listener);
  ASSERT_GE(peer, 0);
  // A close handler that asks for another close of the same socket.
  socket->on_failed_close = [](recording_socket* s) {
    s->close_delayed("from handler");
    s->transport_failed("again");
  };
  update_loop_clock();
  // The handler tries a delayed and a failed close from inside this close. Only one entry in
  // closes shows that both nested closes were dropped.
  socket->transport_failed("first");
  ASSERT_EQ(record.closes.size(), 1u);
  EXPECT_EQ(record.closes[0], "failed: first");
  // A failed transport sets the deadline to the current second.
  EXPECT_EQ(socket->close_deadline, loop_clock.seconds);
  // A delayed close afterwards keeps the earlier, immediate deadline.
  socket->on_failed_close = nullptr;
  // A later delayed close does not push the deadline out to now + 10.
  socket->close_delayed("later");
  EXPECT_EQ(socket->close_deadline, loop_clock.seconds);
  read_sockets();
  EXPECT_TRUE(record.destroyed);
  ::close(peer);
}

TEST_F(SocketRegistry, OverflowingOutputFailsTheTransportBeforeWriting) {
  loopback_listener listener;
  socket_record& record = records.emplace_back();
  recording_socket* socket;
  int peer = connect_plain(&socket, &record, listener);
  ASSERT_GE(peer, 0);
  // A one-buffer limit is filled by exactly one capacity's worth of bytes, so the next write_text
  // returns 0.
  socket->output().set_buffer_limit(1);
  std::string data(krel_queue_buffer::capacity, 'z');
  socket->write_bytes(data.data(), static_cast<int>(data.size()));
  EXPECT_EQ(socket->write_text("more"), 0);
  // The overflow fails the transport with "write overflow" before any write pass sends the data.
  ASSERT_TRUE(run_loop_until([&] { return record.destroyed; }));
  ASSERT_FALSE(record.closes.empty());
  EXPECT_EQ(record.closes[0], "failed: write overflow");
  ::close(peer);
}

TEST_F(SocketRegistry, MoreThanSixtyFourSocketsAreAllReadInOnePass) {
  // poll() has no 64-handle set limit, so every socket is served each iteration.
  loopback_listener listener(128);
  // The listener's backlog of 128 lets all 70 connects queue.
  const int count = 70;
  std::vector<int> peers;
  std::vector<socket_record*> all;
  for (int i = 0; i < count; ++i) {
    socket_record& record = records.emplace_back();
    recording_socket* socket;
    int peer = connect_plain(&socket, &record, listener);
    ASSERT_GE(peer, 0) << i;
    peers.push_back(peer);
    all.push_back(&record);
  }
  for (int peer : peers) ::send(peer, "x", 1, 0);
  // Gives every byte time to arrive, so the single read pass can find all of them.
  usleep(200000);
  update_loop_clock();
  read_sockets();
  int served = 0;
  // Each socket counts as served only if its byte arrived in that one pass.
  for (socket_record* record : all) served += record->received == "x" ? 1 : 0;
  EXPECT_EQ(served, count);
  for (int peer : peers) ::close(peer);
}

TEST_F(SocketRegistry, TlsSocketWithoutAContextFailsItsConnect) {
  // Given no client context, the socket can make no connection object.
  loopback_listener listener;
  socket_record& record = records.emplace_back();
  auto* socket = new recording_socket(&record, listener.port, true);
  // The TLS flag alone makes no ssl object.
  EXPECT_EQ(socket->ssl, nullptr);
  // The start still returns 1 as pending. The missing context is only reported later as a failed
  // connect with "no ssl context?".
  ASSERT_EQ(socket->start_connection("127.0.0.1", listener.port), 1);
  ASSERT_TRUE(run_loop_until([&] { return record.connect_failures > 0; }));
  EXPECT_EQ(record.connect_failure, "no ssl context?");
  EXPECT_FALSE(record.connected);
}
