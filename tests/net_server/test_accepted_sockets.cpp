/*
 * Server-side sockets accepted by a listen socket are driven through the loop, against this
 * program's own client, the openssl s_client command, plain TCP peers and failing handshakes.
 * accepting_server turns each accepted handle into a recording_socket, over TLS when it has a
 * server context, and stores its record and socket at the same index. s_client_process runs the
 * command with its stdin on a pipe and its stdout and stderr in a temporary file that output()
 * rereads on every call. The fixture refreshes the loop clock, prepares a client context with the
 * test CA and loads the server certificate and key before each test; TearDown drains the registry.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/clock.h"
#include "net/listen_socket.h"
#include "net/tls_context.h"
#include "net/tls_server_context.h"
#include "tests/net/net_test_support.h"

// posix_spawnp below passes this process's environment to the child.
extern char** environ;

namespace {

// A listener whose accepted connections become recording sockets, TLS or plain.
struct accepting_server {
  // The accept callback captures this, so an accepting_server must stay where it was built while
  // its listener lives.
  explicit accepting_server(SSL_CTX* context) : context_(context) {
    listener = new krel_listen_socket("test listener", [this](int handle, const sockaddr_in& peer) {
      records.push_back(std::make_unique<socket_record>());
      // A non-null context makes the accepted socket a TLS one; the record and the socket are
      // pushed together, so index i in both vectors is the same connection.
      auto* socket = new recording_socket(records.back().get(), listener->bound_port(), context_ != nullptr);
      sockets.push_back(socket);
      socket->start_accepted(handle, peer, context_);
    });
    std::string error;
    // Port 0 lets the kernel choose a free port, which port() reads back; open reports success
    // with 1.
    opened = listener->open("127.0.0.1", 0, error) == 1;
  }
  // The records must outlive the sockets that write into them.
  ~accepting_server() {
    // The destructor body runs before the member vectors are destroyed, so draining here removes
    // every socket while its record still exists.
    listener->close_soon();
    drain_registry();
  }
  int port() const { return listener->bound_port(); }

  SSL_CTX* context_;
  krel_listen_socket* listener;
  bool opened = false;
  std::vector<std::unique_ptr<socket_record>> records;
  std::vector<recording_socket*> sockets;  // owned by the registry
};

// openssl s_client on 127.0.0.1: stdin from a pipe, stdout to a file.
struct s_client_process {
  bool start(int port, const std::vector<std::string>& extra) {
    // mkstemp fills in the XXXXXX and creates the file; its descriptor becomes the child's stdout
    // and stderr.
    char pattern[] = "/tmp/krel_net_s_client_XXXXXX";
    int out_fd = mkstemp(pattern);
    out_path = pattern;
    int pipe_fds[2];
    // Returns false before spawning when either the file or the pipe could not be made.
    if (out_fd < 0 || ::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    std::vector<std::string> args = {"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port),
                                     "-quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // The strings in args stay alive until posix_spawnp has run, so the pointers taken from them
    // remain valid.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto descriptors 0, 1 and 2 clears close-on-exec on them, so the child keeps them while
    // the original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 2);
    int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[0]);
    ::close(out_fd);
    // The parent keeps only the write end of the pipe; closing it later gives the child end of
    // input.
    stdin_fd = pipe_fds[1];
    return spawned == 0;
  }
  // The result of write is explicitly discarded.
  void write_stdin(const std::string& data) { (void)!::write(stdin_fd, data.data(), data.size()); }
  std::string output() const {
    std::ifstream in(out_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // stdin is closed first so the child sees end of input, then it is terminated and reaped, and
  // the temporary file is removed last.
  ~s_client_process() {
    if (stdin_fd >= 0) ::close(stdin_fd);
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    if (!out_path.empty()) ::unlink(out_path.c_str());
  }
  pid_t pid = -1;
  int stdin_fd = -1;
  std::string out_path;
};

class AcceptedSocketTest : public ::testing::Test {
 protected:
  // The client context the test's connections are made with.
  tls_client_context tls;
  void SetUp() override {
    update_loop_clock();  // connect deadlines count from the loop clock
    const test_pki& pki = shared_test_pki();
    ASSERT_TRUE(pki.ok);
    ASSERT_TRUE(tls.ok());
    ASSERT_EQ(tls.set_ca_file(pki.ca_pem.c_str()), 1);
    std::string error;
    // load returns 1 on success and fills error with a message otherwise.
    ASSERT_EQ(context.load(pki.server_pem.c_str(), pki.server_key.c_str(), error), 1) << error;
  }
  void TearDown() override { drain_registry(); }

  krel_tls_server_context context;
};

TEST_F(AcceptedSocketTest, OurClientCompletesTheServerHandshakeAndBothSidesTalk) {
  // Before the server, whose end drains the registry: the client socket writes here as it goes.
  socket_record client_record;
  accepting_server server(context.get());
  ASSERT_TRUE(server.opened);
  auto* client = new recording_socket(&client_record, server.port(), true);
  client->set_tls_client_context(tls.get());
  // The host name here is an address, so the check is made against the address in the server's
  // certificate.
  client->set_tls_host_name("127.0.0.1");
  ASSERT_EQ(client->start_connection("127.0.0.1", server.port()), 1);

  // Both sides must be connected: the client after verifying the server, the accepted socket after
  // its server handshake.
  bool done = run_loop_until([&] {
    return client_record.connected && !server.records.empty() && server.records[0]->connected;
  }, 20);
  ASSERT_TRUE(done) << client_record.connect_failure << " / "
                    << (server.records.empty() ? "no accept" : server.records[0]->connect_failure);
  // The first accepted socket matches records[0], since both are pushed in the same callback.
  recording_socket* accepted = server.sockets[0];
  EXPECT_TRUE(accepted->accepted());
  EXPECT_FALSE(client->accepted());
  EXPECT_STREQ(accepted->peer_address_text, "127.0.0.1");
  EXPECT_EQ(accepted->state, krel_server_socket_writeable::state_connected);

  client->write_text("hello from the client\n");
  accepted->write_text("hello from the server\n");
  ASSERT_TRUE(run_loop_until([&] {
    return client_record.received == "hello from the server\n" &&
           server.records[0]->received == "hello from the client\n";
  }, 20));

  // A delayed close on the accepted side drains, says goodbye in TLS and ends the client's read.
  accepted->close_delayed("done");
  // The client learns of the close only through the TLS close notification read after the drained
  // data.
  ASSERT_TRUE(run_loop_until([&] { return server.records[0]->destroyed && !client_record.closes.empty(); }, 20));
  EXPECT_EQ(client_record.closes[0], "failed: ssl close on read");
}

TEST_F(AcceptedSocketTest, OpensslClientVerifiesTheCertificateAndExchangesData) {
  accepting_server server(context.get());
  ASSERT_TRUE(server.opened);
  s_client_process peer;
  // -verify_return_error makes s_client stop on a failed verification, and -verify_ip checks the
  // certificate against 127.0.0.1.
  ASSERT_TRUE(peer.start(server.port(), {"-CAfile", shared_test_pki().ca_pem, "-verify_return_error",
                                          "-verify_ip", "127.0.0.1"}));
  ASSERT_TRUE(run_loop_until([&] { return !server.records.empty() && server.records[0]->connected; }, 20));
  // The negotiated protocol version must be TLS 1.2 or newer.
  EXPECT_GE(SSL_version(server.sockets[0]->ssl), TLS1_2_VERSION);

  peer.write_stdin("line from s_client\n");
  server.sockets[0]->write_text("line from us\n");
  ASSERT_TRUE(run_loop_until([&] {
    return server.records[0]->received.find("line from s_client") != std::string::npos &&
           peer.output().find("line from us") != std::string::npos;
  }, 20, 5));
}

TEST_F(AcceptedSocketTest, PeersThatFailTheHandshakeAreDroppedAlone) {
  struct bad_peer {
    const char* what;
    std::vector<std::string> s_client_options;  // empty: a plain TCP peer that sends text
  };
  const bad_peer cases[] = {
      {"plain text instead of TLS", {}},
      {"a protocol version below 1.2", {"-tls1_1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    accepting_server server(context.get());
    ASSERT_TRUE(server.opened);
    std::unique_ptr<s_client_process> peer;
    int plain = -1;
    // A plain peer sends an HTTP request instead of a TLS client hello, which the accepted
    // socket's handshake cannot take.
    if (c.s_client_options.empty()) {
      plain = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(server.port()));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ASSERT_EQ(::connect(plain, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      const char request[] = "GET / HTTP/1.0\r\n\r\n";
      ASSERT_GT(::send(plain, request, sizeof request - 1, 0), 0);
    } else {
      peer = std::make_unique<s_client_process>();
      ASSERT_TRUE(peer->start(server.port(), c.s_client_options));
    }
    // The failing peer's socket must be destroyed by the loop on its own.
    ASSERT_TRUE(run_loop_until([&] { return !server.records.empty() && server.records[0]->destroyed; }, 20));
    EXPECT_FALSE(server.records[0]->connected);
    // A failed handshake is recorded as exactly one connect failure.
    EXPECT_EQ(server.records[0]->connect_failures, 1);
    // The listener keeps listening after a failed peer.
    EXPECT_EQ(server.listener->close_deadline, 0);
    // The plain peer is closed after its check, before the server of this case goes out of scope.
    if (plain >= 0) ::close(plain);
  }
}

TEST_F(AcceptedSocketTest, ABurstOfConnectionsIsAcceptedOverSeveralPasses) {
  accepting_server server(nullptr);  // plain connections: the test is about accepting
  ASSERT_TRUE(server.opened);
  constexpr int count = 45;  // more than one pass takes
  std::vector<int> peers;
  for (int i = 0; i < count; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // connect succeeds before the loop accepts anything, because the kernel completes the
    // handshakes into the listener's backlog.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    peers.push_back(fd);
  }
  ASSERT_TRUE(run_loop_until([&] { return server.records.size() == count; }, 20));
  for (auto& record : server.records) EXPECT_TRUE(record->connected);
  // Relies on accepts following the order of the connects, so the eighth peer's byte lands in the
  // eighth record.
  ASSERT_EQ(::send(peers[7], "x", 1, 0), 1);
  ASSERT_TRUE(run_loop_until([&] { return server.records[7]->received == "x"; }, 20));
  for (int fd : peers) ::close(fd);
}

TEST(ListenSocketOpen, RefusesWhatItCannotBind) {
  std::string error;
  // A listener without a callback is enough, since this test only opens sockets and never accepts.
  auto* first = new krel_listen_socket("first", nullptr);
  ASSERT_EQ(first->open("127.0.0.1", 0, error), 1) << error;
  struct bad_bind {
    const char* address;
    int port;
  };
  // The cases cover a port already bound by first, a name instead of an address, a port above
  // 65535 and an address this machine does not have.
  const bad_bind cases[] = {
      {"127.0.0.1", first->bound_port()},  // taken
      {"localhost", 0},                    // names are resolved by the caller
      {"127.0.0.1", 70000},
      {"192.0.2.1", 0},                    // not an address of this machine
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.address) + ":" + std::to_string(c.port));
    auto* other = new krel_listen_socket("other", nullptr);
    error.clear();
    // A failed open returns 0 and always leaves a message in error.
    EXPECT_EQ(other->open(c.address, c.port, error), 0);
    EXPECT_FALSE(error.empty());
    // Each failed listener is still closed through the registry, which the final drain empties.
    other->close_soon();
  }
  first->close_soon();
  drain_registry();
}

TEST(TlsServerContextLoad, ReportsMissingOrMismatchedFiles) {
  const test_pki& pki = shared_test_pki();
  ASSERT_TRUE(pki.ok);
  struct files {
    std::string certificate, key;
  };
  // The cases cover an empty certificate path, a missing certificate, a missing key and a key that
  // does not match the certificate.
  const files cases[] = {
      {"", pki.server_key},
      {pki.dir + "/missing.pem", pki.server_key},
      {pki.server_pem, pki.dir + "/missing.key"},
      {pki.server_pem, pki.rogue_key},  // another key than the certificate's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.certificate + " / " + c.key);
    krel_tls_server_context context;
    std::string error;
    EXPECT_EQ(context.load(c.certificate.c_str(), c.key.c_str(), error), 0);
    EXPECT_FALSE(error.empty());
    // A failed load leaves no context behind, so get() returns null.
    EXPECT_EQ(context.get(), nullptr);
  }
}

}  // namespace
