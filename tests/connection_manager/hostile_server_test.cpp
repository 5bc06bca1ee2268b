// Servers that misbehave: a TLS peer that resets the connection in the middle of a frame, and a
// server that floods text faster than the client's ticks drain it.
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include "krel_mud/client_interface/vmo_rpc_socket_generic.pb.h"
#include "krel_rpc/frame_pump.h"
#include "tests/connection_manager/connection_fixture.h"

namespace {

using HostileServer = ConnectionFixture;

TEST_F(HostileServer, ResetInTheMiddleOfAFrameEndsInTheDisconnectedBlock) {
  connect_to_peer();
  ASSERT_TRUE(run([&] { return authenticated(); }));
  display.written.clear();
  rpc_peer_socket* server_socket = peer->current();
  // A large text block is framed, and only its first part leaves before the reset.
  krel_client_rpc::text_block block;
  block.set_text(std::string(50000, 'y'));
  server_socket->interface.tx_send_packet("text_block", block);
  server_socket->silent = true;
  krel_rpc_pump_frames(server_socket->channel, server_socket->interface);
  char part[3000];
  int count = server_socket->channel.tx_get_bytes(part, sizeof part);
  ASSERT_GT(count, 0);
  ASSERT_EQ(SSL_write(server_socket->ssl, part, count), count);
  int fd = server_socket->network_socket.handle();
  linger abort_on_close{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
  // The descriptor's slot now holds /dev/null: the socket is closed with a reset.
  int null_fd = ::open("/dev/null", O_RDONLY);
  ::dup2(null_fd, fd);
  ::close(null_fd);
  ASSERT_TRUE(run([&] { return client_socket() == nullptr; }));
  EXPECT_EQ(display.written.find("yyyy"), std::string::npos);
  EXPECT_TRUE(contains(disconnected_block("Connection to server closed.\n")));
}

// The server queues 15 MB of text at once. The client takes at most one read per socket per
// tick, so the bytes in flight stay in the kernel's buffers and the peer's queue, never in a
// client buffer that grows with the flood.
TEST_F(HostileServer, FloodOfTextIsDrainedWithoutGrowingTheClient) {
  connect_to_peer();
  ASSERT_TRUE(run([&] { return authenticated(); }));
  display.written.clear();
  rpc_peer_socket* server_socket = peer->current();
  const std::string chunk(15000, 'z');
  const int chunks = 1000;
  long total = 0;
  long largest_text = 0;
  for (int i = 0; i < chunks; ++i) {
    krel_client_rpc::text_block block;
    block.set_text(chunk);
    server_socket->interface.tx_send_packet("text_block", block);
    if (i % 100 == 99) {
      run_loop_until([&] {
        total += static_cast<long>(display.written.size());
        largest_text = std::max(largest_text, static_cast<long>(display.written.size()));
        display.written.clear();
        return true;
      });
    }
  }
  ASSERT_TRUE(run([&] {
    total += static_cast<long>(display.written.size());
    largest_text = std::max(largest_text, static_cast<long>(display.written.size()));
    display.written.clear();
    return total >= static_cast<long>(chunk.size()) * chunks;
  }, 120));
  EXPECT_EQ(total, static_cast<long>(chunk.size()) * chunks);
  // One tick's worth of text is bounded by one read of 262144 bytes plus what the channel had.
  EXPECT_LE(largest_text, 4L * 262144);
  EXPECT_TRUE(connection->is_connected());
}

}  // namespace
