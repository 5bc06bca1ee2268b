// The RPC socket over loopback TLS: a client-role socket and a server-role peer in one registry
// loop, with the keys of the RPC tests and certificates made at run time.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "krel_mud/client_interface/vmo_rpc_socket_generic.pb.h"
#include "net/main_loop.h"
#include "net/socket_registry.h"
#include "net/tls_context.h"
#include "tests/rpc/test_keys.h"
#include "tests/rpc_socket/rpc_peer.h"
#include "tests/support/log_capture.h"

namespace {

// What the status callback reported. calls counts every call, so a test can check that the
// callback fired only once. peer and failure hold an empty string where the callback was given
// null.
struct client_status {
  int calls = 0;
  std::string peer;
  std::string failure;
  bool failed = false;
};

// Everything one client socket saw. It lives in the fixture's deque rather than in the socket, so
// a test can still read it after the registry has deleted the socket; the destructor sets
// destroyed.
struct client_record {
  client_status status;
  std::vector<std::string> texts;
  std::vector<std::string> closes;
  std::vector<int> keepalives;  // failed flags, in order
  bool destroyed = false;
};

// Appends the text of each received "text_block" to the record. It is registered only after a
// successful status, so texts stays empty when authentication fails.
class text_recorder : public krel_rpc_channel_packet_handler<krel_client_rpc::text_block> {
 public:
  // The base is given the packet name "text_block", the same name that send_line and the peer send
  // under.
  explicit text_recorder(client_record* record) : krel_rpc_channel_packet_handler("text_block"), record_(record) {}
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&,
                         krel_client_rpc::text_block& message) override {
    record_->texts.push_back(message.text());
  }

 private:
  client_record* record_;
};

// A client-role socket that records its closes and keepalive outcomes and, on success,
// registers a "text_block" receiver the way a connection owner does.
class client_socket : public krel_server_rpc_socket {
 public:
  // When with_callback is false, a null status callback is passed. The test that has no handler
  // uses this to watch the socket close itself.
  client_socket(client_record* record, const krk* key, const krk* root, bool with_callback = true)
      : krel_server_rpc_socket(0, key, role_client, with_callback ? &on_status : nullptr, root), record_(record) {}
  // The tests never delete a client socket themselves. The run loops wait on this flag to learn
  // that the registry has done so.
  ~client_socket() override { record_->destroyed = true; }
  // Each close override records its reason with a "delayed: " or "failed: " prefix, using "(null)"
  // for a null reason. It then calls the base, so the real close still happens.
  void do_delayed_close(const char* reason) override {
    record_->closes.push_back(std::string("delayed: ") + (reason ? reason : "(null)"));
    krel_server_rpc_socket::do_delayed_close(reason);
  }
  void do_transport_failed_close(const char* reason) override {
    record_->closes.push_back(std::string("failed: ") + (reason ? reason : "(null)"));
    krel_server_rpc_socket::do_transport_failed_close(reason);
  }
  // Only the failed flag is kept: 0 for a keepalive that got its answer, 1 for one that did not.
  void keepalive_result(int failed, int own, int own_average, int peer, int peer_average) override {
    record_->keepalives.push_back(failed);
    krel_server_rpc_socket::keepalive_result(failed, own, own_average, peer, peer_average);
  }
  client_record* record() { return record_; }

 private:
  // Static, because the base takes a plain function pointer. The cast holds because only
  // client_socket passes this function. calls is incremented before anything else, so a second
  // call would show as 2. On failure the socket is closed through transport_failed, which makes
  // its close read "failed: " followed by the same failure text.
  static void on_status(krel_server_rpc_socket* socket, const char* peer, const char* failure) {
    auto* self = static_cast<client_socket*>(socket);
    client_status& status = self->record_->status;
    ++status.calls;
    status.peer = peer ? peer : "";
    status.failed = failure != nullptr;
    status.failure = failure ? failure : "";
    if (failure) {
      self->transport_failed(failure);
      return;
    }
    self->interface.register_packet_handler(new text_recorder(self->record_));
  }
  client_record* record_;
};

// Builds a text_block and queues it on the socket's channel under the name the receivers register
// for.
void send_line(krel_server_rpc_socket* socket, const std::string& text) {
  krel_client_rpc::text_block block;
  block.set_text(text);
  socket->interface.tx_send_packet("text_block", block);
}

class RpcSocket : public ::testing::Test {
 protected:
  // The client context the test's connections are made with.
  tls_client_context tls;
  // The certificates are made once for the whole suite. Without them no TLS connection can start,
  // so the assertion stops the suite early.
  static void SetUpTestSuite() {
    ASSERT_TRUE(shared_test_pki().ok) << "could not make test certificates with the openssl command";
    test_keys();
  }
  // The loop clock is updated before any socket starts. The client context then trusts the shared
  // CA, and set_ca_file must return 1.
  void SetUp() override {
    update_loop_clock();
    ASSERT_TRUE(tls.ok());
    ASSERT_EQ(tls.set_ca_file(shared_test_pki().ca_pem.c_str()), 1);
  }
  // Any socket still alive after draining makes socket_count nonzero and fails the test. This is
  // why tests that never connect end by calling transport_failed("done") on their socket.
  void TearDown() override {
    drain_registry();
    EXPECT_EQ(krel_server_socket::socket_count, 0);
  }

  // root is the public key the client checks the server's endorsement against. "localhost" is the
  // TLS host name, and start returns 1 as soon as the connect is under way.
  client_socket* connect_client(client_record* record, rpc_test_peer& peer, const krk* root, bool callback = true) {
    auto* socket = new client_socket(record, &test_keys().client, root, callback);
    socket->set_tls_client_context(tls.get());
    socket->set_tls_host_name("localhost");
    EXPECT_EQ(socket->start("127.0.0.1", peer.port()), 1);
    return socket;
  }
  // Polls the peer on every loop iteration so that pending connections are accepted. Returns false
  // if done is still false after timeout_s seconds, which is 30 by default.
  bool run(rpc_test_peer& peer, const std::function<bool()>& done, double timeout_s = 30) {
    return run_loop_until([&] {
      peer.poll();
      return done();
    }, timeout_s);
  }

  // A deque, so that pointers to earlier records stay valid as later records are added with
  // emplace_back.
  std::deque<client_record> records;
};

TEST_F(RpcSocket, BothRolesAuthenticateAndEarlyPacketsArriveInOrder) {
  rpc_test_peer peer(&test_keys().server, &test_keys().root_public);
  records.emplace_back();
  client_record* record = &records.back();
  client_socket* client = connect_client(record, peer, &test_keys().root_public);
  // Queued before the channel is authenticated: they go out right after it, in order.
  send_line(client, "first\n");
  send_line(client, "second\n");
  // No display name exists until the server has authenticated.
  EXPECT_EQ(client->display_name(), nullptr);
  // Waits until the peer has received both lines queued before authentication.
  ASSERT_TRUE(run(peer, [&] { return !peer.records().empty() && peer.records()[0].lines.size() == 2; }));

  EXPECT_EQ(record->status.calls, 1);
  EXPECT_FALSE(record->status.failed);
  EXPECT_EQ(record->status.peer, "test-server");
  EXPECT_STREQ(client->display_name(), "test-server");
  EXPECT_STREQ(client->kind_name(), "rpc");
  rpc_peer_record& server = peer.records()[0];
  EXPECT_TRUE(server.status);
  EXPECT_EQ(server.failure, "");
  EXPECT_EQ(server.peer_name, "test-client");
  EXPECT_EQ(server.lines, (std::vector<std::string>{"first\n", "second\n"}));

  // And the other way, a text larger than one output frame.
  std::string big(40000, 'x');
  // The 40000-character text must come back as one text_block equal to the original, not as one
  // piece per frame.
  peer.send_text("hello\n");
  peer.send_text(big);
  ASSERT_TRUE(run(peer, [&] { return record->texts.size() == 2; }));
  EXPECT_EQ(record->texts[0], "hello\n");
  EXPECT_EQ(record->texts[1], big);

  // The delayed close must be recorded exactly once. calls still being 1 afterwards shows that
  // closing does not report a status again.
  client->close_delayed("test done");
  ASSERT_TRUE(run(peer, [&] { return record->destroyed && peer.records()[0].destroyed; }));
  EXPECT_EQ(record->closes, (std::vector<std::string>{"delayed: test done"}));
  EXPECT_EQ(record->status.calls, 1);
}

TEST_F(RpcSocket, ServerEndorsedByAnotherRootFailsWithTheChannelsWords) {
  // The server's key is endorsed by a root the client does not trust, so authentication must fail
  // on the client side.
  rpc_test_peer peer(&test_keys().rogue_server, &test_keys().root_public);
  records.emplace_back();
  client_record* record = &records.back();
  connect_client(record, peer, &test_keys().root_public);
  ASSERT_TRUE(run(peer, [&] { return record->destroyed; }));
  EXPECT_EQ(record->status.calls, 1);
  ASSERT_TRUE(record->status.failed);
  EXPECT_FALSE(record->status.failure.empty());
  EXPECT_EQ(record->status.peer, "");
  ASSERT_FALSE(record->closes.empty());
  // on_status passes the failure text to transport_failed, so the first close reads "failed: "
  // followed by the same text.
  EXPECT_EQ(record->closes[0], "failed: " + record->status.failure);
  EXPECT_TRUE(record->texts.empty());
}

TEST_F(RpcSocket, RefusedConnectReportsOnceWithoutPeer) {
  // Captures the error log so the refusal does not clutter the output.
  log_capture log;
  records.emplace_back();
  client_record* record = &records.back();
  auto* socket = new client_socket(record, &test_keys().client, &test_keys().root_public);
  socket->set_tls_client_context(tls.get());
  // A loopback port with no listener. start still returns 1, and the refusal arrives later through
  // the status callback.
  int port = unused_loopback_port();
  ASSERT_EQ(socket->start("127.0.0.1", port), 1);
  // run_loop_until is used directly because no peer needs polling here.
  ASSERT_TRUE(run_loop_until([&] { return record->destroyed; }));
  EXPECT_EQ(record->status.calls, 1);
  EXPECT_TRUE(record->status.failed);
  EXPECT_EQ(record->status.peer, "");
  EXPECT_NE(record->status.failure, "");
}

TEST_F(RpcSocket, SecondStatusIsReportedAndIgnored) {
  log_capture log;
  records.emplace_back();
  client_record* record = &records.back();
  auto* socket = new client_socket(record, &test_keys().client, &test_keys().root_public);
  socket->set_tls_client_context(tls.get());
  // Without a connection the socket is closed by hand; its status calls are what matters.
  socket->closing = true;  // keep the failure handler's close from running twice
  // The first call reports "first reason". The second call passes null, and its reentry is only
  // logged, with the substituted text shown in the expected message.
  socket->start_connection_failed("first reason");
  socket->start_connection_failed(nullptr);
  socket->closing = false;
  // The reentry does not reach the callback, so the recorded failure is still the first one.
  EXPECT_EQ(record->status.calls, 1);
  EXPECT_EQ(record->status.failure, "first reason");
  EXPECT_STREQ(socket->failure_text(), "first reason");
  EXPECT_NE(log.text().find("Error in krel_server_rpc_socket, reentry of status callback, fail string "
                            "'(unknown from start_connection_failed)', last fail string 'first reason', "
                            "peer '(null)'."),
            std::string::npos)
      << log.text();
  // Closes the socket by hand so that TearDown finds no socket left alive.
  socket->transport_failed("done");
}

TEST_F(RpcSocket, WritingTextIsRefused) {
  log_capture log;
  records.emplace_back();
  auto* socket = new client_socket(&records.back(), &test_keys().client, &test_keys().root_public);
  socket->set_tls_client_context(tls.get());
  // write_text returns 0, logs the error and queues nothing.
  EXPECT_EQ(socket->write_text("look"), 0);
  // The only bytes waiting are the channel's own request line.
  krel_socket_buffer* frame = socket->next_outgoing_frame();
  ASSERT_NE(frame, nullptr);
  std::string queued(frame->data, frame->length);
  socket_buffer_release(frame);
  EXPECT_EQ(queued.find("look"), std::string::npos);
  EXPECT_EQ(queued.rfind("REQUEST ", 0), 0u) << queued;
  EXPECT_NE(log.text().find("Error in krel_server_rpc_socket, write() should never be called.  String 'look'."),
            std::string::npos);
  socket->transport_failed("done");
}

TEST_F(RpcSocket, WithoutAHandlerTheOutcomeClosesTheSocket) {
  // With no status callback, both outcomes close the socket and log "no handler specified". A
  // trusted server leads to a delayed close; a server endorsed by another root leads to a failed
  // close.
  struct outcome_case {
    const krk* server_key;
    const char* expected_close_prefix;
  };
  const outcome_case cases[] = {
      {&test_keys().server, "delayed: no handler specified"},
      {&test_keys().rogue_server, "failed: "},
  };
  for (const outcome_case& c : cases) {
    SCOPED_TRACE(c.expected_close_prefix);
    log_capture log;
    rpc_test_peer peer(c.server_key, &test_keys().root_public);
    records.emplace_back();
    client_record* record = &records.back();
    // false gives a socket with no status callback.
    connect_client(record, peer, &test_keys().root_public, false);
    ASSERT_TRUE(run(peer, [&] { return record->destroyed; }));
    ASSERT_FALSE(record->closes.empty());
    EXPECT_EQ(record->closes[0].rfind(c.expected_close_prefix, 0), 0u) << record->closes[0];
    EXPECT_NE(log.text().find("no handler specified so closing socket."), std::string::npos);
    // Drained inside the loop, so this case's sockets are gone before the next case starts and
    // before this case's peer is destroyed.
    drain_registry();
  }
}

TEST_F(RpcSocket, SilentServerFailsTheKeepaliveAndLatencyComesFromPings) {
  rpc_test_peer peer(&test_keys().server, &test_keys().root_public);
  records.emplace_back();
  client_record* record = &records.back();
  client_socket* client = connect_client(record, peer, &test_keys().root_public);
  // Waits for a successful status and a live server-side socket, because silent is set on that
  // socket later.
  ASSERT_TRUE(run(peer, [&] { return record->status.calls == 1 && peer.current(); }));
  int own, own_average, peer_latency, peer_average;
  // Before any ping has completed, get_latency returns 0.
  EXPECT_EQ(client->get_latency(&own, &own_average, &peer_latency, &peer_average), 0);

  // The per-second duty is driven by hand here: thirty seconds bring the first ping.
  auto tick_seconds = [&](int seconds) {
    // Each pass ticks the sockets once, which is one second of their duty. The call to run with an
    // always-true condition gives the peer a poll, and two more loop iterations let a ping and its
    // answer pass through. Ticking stops once the client is destroyed, so a deleted socket is
    // never ticked.
    for (int i = 0; i < seconds && !record->destroyed; ++i) {
      tick_sockets();
      run(peer, [] { return true; });
      main_loop_iteration();
      main_loop_iteration();
    }
  };
  // Thirty-one ticks pass the first ping, so one keepalive result must follow, and it must not be
  // a failure.
  tick_seconds(31);
  ASSERT_TRUE(run(peer, [&] { return !record->keepalives.empty(); }));
  EXPECT_EQ(record->keepalives[0], 0);
  client->get_latency(&own, &own_average, &peer_latency, &peer_average);
  EXPECT_GE(own, 0);

  // From here the peer answers nothing. Eighty more ticks leave the client time to send a ping,
  // wait it out, report a failed keepalive and close with the timeout reason.
  peer.current()->silent = true;
  tick_seconds(80);
  ASSERT_TRUE(run(peer, [&] { return record->destroyed; }));
  ASSERT_GE(record->keepalives.size(), 2u);
  EXPECT_EQ(record->keepalives.back(), 1);
  EXPECT_EQ(record->closes, (std::vector<std::string>{"failed: rpc keepalive timeout"}));
}

}  // namespace
