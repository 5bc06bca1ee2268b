// Error codes, the chained byte queue, the accumulator filter and output frames.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "net/data_queue.h"
#include "net/name_cache.h"
#include "net/network_errors.h"
#include "net/network_socket.h"
#include "net/socket_buffer.h"
#include "net/socket_filter.h"
#include "tests/net/net_test_support.h"

// Each row is an errno, the network code it must map to, and that code's text.
TEST(NetworkErrors, ErrnoValuesMapOntoCodesWithTheirTexts) {
  struct {
    int error_number;
    int code;
    const char* text;
  } cases[] = {
      {0, -2, "no error"},
      {EWOULDBLOCK, -30, "would block"},
      {EAGAIN, -30, "would block"},
      {EINPROGRESS, -31, "in progress"},
      {EINTR, -32, "interrupted"},
      {ECONNREFUSED, -40, "connection refused"},
      {ETIMEDOUT, -41, "timeout"},
      {EALREADY, -42, "already done"},
      {EISCONN, -43, "already is connected"},
      {ENOTCONN, -44, "is not connected"},
      {ECONNRESET, -21, "connection aborted/reset"},
      {ECONNABORTED, -21, "connection aborted/reset"},
      {EPIPE, -20, "broken network pipe"},
      {EHOSTUNREACH, -23, "remote host unreachable"},
      {EMFILE, -13, "out of file descriptors"},
      {EADDRINUSE, -16, "address in use"},
      {EBADF, -11, "bad function argument"},
      {EDOM, -1, "unknown error"},
  };
  // SCOPED_TRACE tags any failure inside the loop with the errno being checked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error_number);
    EXPECT_EQ(network_error_from_errno(c.error_number), c.code);
    EXPECT_STREQ(network_error_name(c.code), c.text);
  }
  // Codes outside the table, negative or positive, fall back to "unknown error", as an unmapped
  // errno such as EDOM does via -1.
  EXPECT_STREQ(network_error_name(-99), "unknown error");
  EXPECT_STREQ(network_error_name(5), "unknown error");
  // "No error", would block, in progress and interrupted count as retryable. Refused, timeout,
  // reset and the connect-state errors do not.
  for (int code : {-32, -31, -30, -2}) EXPECT_TRUE(is_retryable_error(code)) << code;
  for (int code : {-1, -21, -40, -41, -42, -43}) EXPECT_FALSE(is_retryable_error(code)) << code;
}

TEST(DottedAddress, OnlyFourNumbersUpTo255AreDottedText) {
  struct {
    const char* text;
    bool dotted;
  } cases[] = {
      {"127.0.0.9", true},        {"127.0.0.1", true},     {"255.255.255.255", true}, {"0.0.0.0", true},
      {"127.0.9", false},         {"127.0.0.256", false},   {"127..0.9", false},        {"127.0.0.9.", false},
      {".10.0.0", false},        {"a.b.c.d", false},      {"localhost", false},      {"", false},
      {"1.2.3.4.5", false},      {"001.002.003.0004", false}, {"010.020.030.040", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_dotted_ipv4(c.text), c.dotted) << c.text;
  EXPECT_FALSE(is_dotted_ipv4(nullptr));
}

TEST(DataQueue, ReadAcrossThreeBuffersReturnsBytesInOrderAndFreesFullOnes) {
  // Two full buffers plus 100 bytes need exactly three queue buffers.
  const int total = 2 * krel_queue_buffer::capacity + 100;
  std::string data = random_bytes(total, 7);
  krel_data_queue queue;
  ASSERT_EQ(queue.write_bytes(data.data(), total), total);
  EXPECT_EQ(queue.buffer_count(), 3);
  EXPECT_EQ(queue.bytes_available(), total);
  // A read that drains the queue returns the two full buffers to the shared free list, hence
  // free_before + 2.
  int free_before = data_queue_free_buffer_count();

  std::string out(total + 50, '\0');
  // Asking for 50 more bytes than are queued returns only what was there.
  EXPECT_EQ(queue.read_block(out.data(), total + 50), total);
  out.resize(total);
  EXPECT_EQ(out, data);
  // The last, partly filled buffer stays in the queue, so later writes continue in it without
  // taking a new one.
  EXPECT_EQ(queue.buffer_count(), 1);  // the partly filled last buffer stays
  EXPECT_EQ(data_queue_free_buffer_count(), free_before + 2);
  EXPECT_TRUE(queue.is_empty());
  // Reading an empty queue returns 0.
  EXPECT_EQ(queue.read_block(out.data(), 10), 0);

  // Later writes go on filling the buffer that stayed.
  EXPECT_EQ(queue.write_text("abc"), 3);
  EXPECT_EQ(queue.buffer_count(), 1);
  char small[8] = {0};
  EXPECT_EQ(queue.read_block(small, sizeof small), 3);
  EXPECT_STREQ(small, "abc");
}

// Three buffers' worth of data passes through 1000-byte writes and 777-byte reads. Neither size
// divides the buffer capacity, so reads keep crossing buffer boundaries.
TEST(DataQueue, SmallReadsCrossBufferBoundaries) {
  std::string data = random_bytes(3 * krel_queue_buffer::capacity, 11);
  krel_data_queue queue;
  std::string out;
  size_t written = 0;
  // Interleaved writes and reads of awkward sizes.
  while (out.size() < data.size()) {
    // Writing stops once all data is queued, and the loop then only reads until out holds
    // everything.
    if (written < data.size()) {
      int chunk = static_cast<int>(std::min<size_t>(1000, data.size() - written));
      written += static_cast<size_t>(queue.write_bytes(data.data() + written, chunk));
    }
    char buffer[777];
    // A read may return fewer than 777 bytes, or 0, when the reads have caught up with the writes.
    int count = queue.read_block(buffer, sizeof buffer);
    out.append(buffer, static_cast<size_t>(count));
  }
  EXPECT_EQ(out, data);
  EXPECT_TRUE(queue.is_empty());
}

TEST(DataQueue, LimitOfTwoBuffersRefusesTheNextByte) {
  // A limit of two buffers caps the queue at 2 × capacity bytes.
  krel_data_queue queue(2);
  EXPECT_EQ(queue.get_remaining_space(), 2 * krel_queue_buffer::capacity);
  std::string data(2 * krel_queue_buffer::capacity, 'x');
  // 8144 is 2 × capacity, so this line holds only while capacity is 4072.
  EXPECT_EQ(queue.write_bytes(data.data(), static_cast<int>(data.size())), 8144);
  EXPECT_EQ(queue.get_remaining_space(), 0);
  // Once the queue is full, a write of even one byte returns 0 and sets refused.
  EXPECT_EQ(queue.write_byte('y'), 0);
  EXPECT_TRUE(queue.refused());
  // Draining one full buffer makes room again.
  char buffer[krel_queue_buffer::capacity];
  // Reading one full buffer frees it, which clears refused and lets the next byte in.
  EXPECT_EQ(queue.read_block(buffer, sizeof buffer), krel_queue_buffer::capacity);
  EXPECT_FALSE(queue.refused());
  EXPECT_EQ(queue.write_byte('y'), 1);

  // A limit of -1 means no limit, and get_remaining_space reports -1 rather than a size.
  krel_data_queue unlimited(-1);
  EXPECT_EQ(unlimited.get_remaining_space(), -1);
}

TEST(DataQueue, AccumulatorOverflowsWhenNoBufferCanBeHad) {
  auto* accumulator = new krel_server_socket_filter_accumulator;
  EXPECT_FALSE(accumulator->overflowed());
  // Use up the free list first so the next buffer must come from the allocator.
  std::vector<krel_data_queue*> hoard;
  // Each hoarded queue keeps one byte, so it holds on to a buffer taken from the free list. The
  // loop stops when the free list is empty.
  while (data_queue_free_buffer_count() > 0) {
    hoard.push_back(new krel_data_queue);
    hoard.back()->write_byte(1);
  }
  // With the free list empty and the allocator returning nullptr, the accumulator can get no
  // buffer. Both writes return 0 and the accumulator is marked overflowed.
  data_queue_set_allocator([](size_t) -> void* { return nullptr; });
  EXPECT_EQ(accumulator->write_text("lost"), 0);
  EXPECT_EQ(accumulator->write_byte('x'), 0);
  // The default allocator is restored before anything else needs a buffer.
  data_queue_set_allocator(nullptr);
  EXPECT_TRUE(accumulator->overflowed());
  for (auto* queue : hoard) delete queue;

  // Overflow anywhere in the chain shows at its head.
  auto* head = new krel_server_socket_filter_accumulator;
  // The head itself never overflowed; it reports the overflow of the filter after it in the chain.
  head->next_filter = accumulator;
  EXPECT_TRUE(head->overflowed());
  // The link is cleared before the head is deleted, and the accumulator is then deleted on its
  // own.
  head->next_filter = nullptr;
  delete head;
  delete accumulator;
}

TEST(DataQueue, FreeListIsSharedSafelyAcrossThreads) {
  // Each worker writes and reads back 50000 bytes 40 times. It sets only its own flag, so the
  // threads share nothing but the queue free list.
  auto worker = [](unsigned seed, bool* ok) {
    std::string data = random_bytes(50000, seed);
    for (int round = 0; round < 40; ++round) {
      krel_data_queue queue;
      queue.write_bytes(data.data(), static_cast<int>(data.size()));
      std::string out(data.size(), '\0');
      if (queue.read_block(out.data(), static_cast<int>(out.size())) != static_cast<int>(data.size()) || out != data) {
        *ok = false;
      }
    }
  };
  bool ok[3] = {true, true, true};
  // Two threads plus the calling thread run the worker at the same time.
  std::thread a(worker, 1u, &ok[0]), b(worker, 2u, &ok[1]);
  worker(3u, &ok[2]);
  a.join();
  b.join();
  EXPECT_TRUE(ok[0] && ok[1] && ok[2]);
}

TEST(SocketBuffer, PartialWriteResumesAndAClosedPeerFailsWithoutSignal) {
  // 4096-byte send and receive buffers keep the kernel from taking a whole frame in one write.
  int small = 4096;
  krel_network_socket socket;
  loopback_listener listener;
  ASSERT_TRUE(socket.create());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(listener.port));
  ASSERT_EQ(socket.connect(address), 0);
  int peer = listener.accept_one();
  ASSERT_GE(peer, 0);
  ::setsockopt(socket.handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  // Non-blocking mode is set only after connect, so a full send buffer makes try_write stop early
  // instead of waiting.
  ASSERT_TRUE(socket.set_nonblocking());

  std::string data = random_bytes(krel_socket_buffer::max_fill, 5);
  std::string received;
  std::vector<krel_socket_buffer*> frames;
  int partial_results = 0;
  for (int i = 0; i < 20; ++i) {
    krel_socket_buffer* frame = socket_buffer_take();
    std::memcpy(frame->data, data.data(), data.size());
    // length is int16_t, so max_fill must fit in it.
    frame->length = static_cast<int16_t>(data.size());
    int result;
    // try_write returns 1 after a partial write. Each partial write is followed by a recv on the
    // peer to make room, and the loop ends with 0 once the frame is fully written.
    while ((result = frame->try_write(nullptr, socket)) == 1) {
      ++partial_results;
      char buffer[65536];
      ssize_t count = ::recv(peer, buffer, sizeof buffer, 0);
      if (count > 0) received.append(buffer, static_cast<size_t>(count));
    }
    ASSERT_EQ(result, 0);
    socket_buffer_release(frame);
  }
  // Collects whatever the kernel still holds after the last frame, waiting up to 30 seconds per
  // poll.
  while (received.size() < 20 * data.size()) {
    pollfd entry{peer, POLLIN, 0};
    if (::poll(&entry, 1, 30000) != 1) break;
    char buffer[65536];
    ssize_t count = ::recv(peer, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    received.append(buffer, static_cast<size_t>(count));
  }
  EXPECT_GT(partial_results, 0);
  ASSERT_EQ(received.size(), 20 * data.size());
  // Each of the 20 copies is compared at its own offset, so a lost or reordered piece fails that
  // copy.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(received.compare(i * data.size(), data.size(), data), 0) << i;

  // The peer resets; writing must fail with -1 rather than raise SIGPIPE.
  linger hard{1, 0};
  ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::close(peer);
  // The peer closed with SO_LINGER set to {1, 0}, which sends a reset. The first writes may still
  // succeed before it arrives, so up to 100 tries are made, 10 ms apart.
  krel_socket_buffer* frame = socket_buffer_take();
  frame->length = 100;
  int result = 1;
  for (int i = 0; i < 100 && result == 1; ++i) {
    // Resetting written makes every try send the whole 100 bytes again.
    frame->written = 0;
    result = frame->try_write(nullptr, socket);
    usleep(10000);
  }
  // The failure shows as -1 from try_write instead of SIGPIPE ending the process.
  EXPECT_EQ(result, -1);
  socket_buffer_release(frame);
  socket.close();
}
