// Services over two authenticated ends: packets, transactions, failures, timeouts, keepalive
// and shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "krel_mud/client_interface/vmo_rpc_base.pb.h"
#include "krel_mud/client_interface/vmo_rpc_socket_generic.pb.h"
#include "krel_rpc/keepalive_service.h"
#include "tests/rpc/rpc_pair.h"

namespace {

using krel_client_rpc::generic_kv_event;
using krel_client_rpc::text_block;
using krel_server_rpc::keepalive_info;

// Packet handler that appends each received text_block's text to the caller's vector in arrival
// order. The name given to the base is the service name it is registered under, and a null name is
// used to test a refused registration.
struct text_receiver : krel_rpc_channel_packet_handler<text_block> {
  explicit text_receiver(std::vector<std::string>* seen, const char* name = "text_block")
      : krel_rpc_channel_packet_handler(name), seen(seen) {}
  void do_packet_handler(krel_rpc_channel_interface*, const krel_frameinfo&, text_block& m) override {
    seen->push_back(m.text());
  }
  // Not owned; the vector must outlive every packet delivered to this handler.
  std::vector<std::string>* seen;
};

// Answers "kv/echo" with the request's key doubled, or fails with the request's int_value.
struct echo_service : krel_rpc_channel_transaction_handler<generic_kv_event, generic_kv_event> {
  echo_service() : krel_rpc_channel_transaction_handler("kv/echo") {}
  // A nonzero int_value takes the failure path: it becomes the error code with a fixed text, and
  // the response stays unset. With int_value 0 and key "ab", the response key is "abab".
  void serve(krel_rpc_channel_interface*, const krel_frameinfo&, const generic_kv_event& request,
             generic_kv_event& response, int& error_code, krel_string_buffer& error_text) override {
    if (request.int_value() != 0) {
      error_code = request.int_value();
      error_text.append("refused on request");
      return;
    }
    response.set_key(request.key() + request.key());
  }
};

// Filled in by log_completion. calls counts completions so tests can check that a transaction
// finishes exactly once, and code starts at -1 so an untouched log is visible.
struct completion_log {
  int calls = 0;
  int code = -1;
  std::string text;
  std::string key;
};

using kv_transaction = krel_rpc_channel_transaction_cb_1arg<generic_kv_event, generic_kv_event, completion_log>;

// Completion callback: copies the result code, result text and response key out of the transaction
// so the tests can check them afterwards.
void log_completion(kv_transaction* t, completion_log* log) {
  ++log->calls;
  log->code = t->result_code();
  log->text = t->result_text();
  log->key = t->response.key();
}

// Allocates the transaction with new and does not delete it; callers hand it to
// tx_own_and_send_transaction. fail goes into int_value, so any nonzero value makes echo_service
// refuse with that code.
kv_transaction* make_transaction(const char* service, completion_log* log, const char* key = "ab", int fail = 0) {
  auto* t = new kv_transaction(service, log, log_completion);
  t->request.set_key(key);
  t->request.set_int_value(fail);
  return t;
}

// Runs the pair once at construction and expects both ends to be authenticated, so each test that
// uses it starts past the handshake.
struct authenticated_pair : rpc_pair {
  authenticated_pair() {
    run();
    EXPECT_TRUE(client.is_authenticated());
    EXPECT_TRUE(server.is_authenticated());
  }
};

TEST(ChannelInterface, PacketsTravelBothWaysInOrder) {
  authenticated_pair pair;
  std::vector<std::string> at_server, at_client;
  // Handlers are created with new and never deleted here; a return of 1 means the name was
  // accepted.
  ASSERT_EQ(1, pair.server_iface.register_packet_handler(new text_receiver(&at_server)));
  ASSERT_EQ(1, pair.client_iface.register_packet_handler(new text_receiver(&at_client)));
  for (const char* line : {"look\n", "north\n"}) {
    text_block m;
    m.set_text(line);
    ASSERT_EQ(1, pair.client_iface.tx_send_packet("text_block", m));
  }
  text_block game;
  game.set_text(std::string("\xff\xfb\x01 not utf-8", 12));
  // The server sends under "TEXT_BLOCK", yet the client's "text_block" handler receives it,
  // because service names are matched ignoring case; the payload bytes come back unchanged.
  ASSERT_EQ(1, pair.server_iface.tx_send_packet("TEXT_BLOCK", game));
  // Nothing is delivered until run() moves bytes between the ends, which is why both vectors are
  // checked only after it.
  pair.run();
  EXPECT_EQ((std::vector<std::string>{"look\n", "north\n"}), at_server);
  ASSERT_EQ(1u, at_client.size());
  EXPECT_EQ(game.text(), at_client[0]);
}

TEST(ChannelInterface, PacketsQueuedBeforeAuthenticationFollowIt) {
  // A bare rpc_pair that has not been run, so the packet below is sent before either end is
  // authenticated.
  rpc_pair pair;
  std::vector<std::string> at_server;
  pair.server_iface.register_packet_handler(new text_receiver(&at_server));
  text_block m;
  m.set_text("early");
  pair.client_iface.tx_send_packet("text_block", m);
  pair.run();
  EXPECT_EQ(std::vector<std::string>{"early"}, at_server);
}

TEST(ChannelInterface, UnknownOrMistypedPacketsAreDropped) {
  authenticated_pair pair;
  std::vector<std::string> seen;
  pair.server_iface.register_packet_handler(new text_receiver(&seen));
  generic_kv_event wrong_type;
  wrong_type.set_key("k");
  // The name matches the registered handler but the message type does not, so the handler must not
  // see this packet.
  pair.client_iface.tx_send_packet("text_block", wrong_type);
  pair.client_iface.tx_send_packet("nobody_listens", wrong_type);
  krel_frameinfo bogus;
  bogus.set_message_type(5);
  // A frame with message type 5 and no payload is stored straight into the server interface.
  pair.server_iface.rx_store_block(bogus, nullptr, 0);
  pair.run();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(nullptr, pair.server.failure_text()) << "a dropped packet does not end the connection";
}

TEST(ChannelInterface, RegistrationRefusesDuplicatesIgnoringCase) {
  // A standalone interface with no channel is enough for registration checks.
  krel_rpc_channel_interface iface;
  std::vector<std::string> seen;
  EXPECT_EQ(1, iface.register_packet_handler(new text_receiver(&seen, "Sound")));
  // Differs from "Sound" only in case, so it counts as a duplicate and is refused.
  EXPECT_EQ(0, iface.register_packet_handler(new text_receiver(&seen, "sOUND")));
  EXPECT_EQ(0, iface.register_packet_handler(new text_receiver(&seen, nullptr)));
  EXPECT_EQ(0, iface.register_transaction_handler(new rpc_channel_keepalive_service(&iface)))
      << "rpc/ping is registered by the interface itself";
  EXPECT_EQ(1, iface.register_transaction_handler(new echo_service));
  // A second registration of "kv/echo" is refused, just as a duplicate packet name is.
  EXPECT_EQ(0, iface.register_transaction_handler(new echo_service));
}

TEST(ChannelInterface, TransactionsCompleteOnceWithTheirAnswer) {
  authenticated_pair pair;
  pair.server_iface.register_transaction_handler(new echo_service);
  completion_log ok, refused, unknown;
  // Three requests: one answered, one refused by the service with code 7, and one for a service
  // nobody registered.
  ASSERT_EQ(1, pair.client_iface.tx_own_and_send_transaction(make_transaction("kv/echo", &ok, "ab")));
  ASSERT_EQ(1, pair.client_iface.tx_own_and_send_transaction(make_transaction("kv/echo", &refused, "x", 7)));
  ASSERT_EQ(1, pair.client_iface.tx_own_and_send_transaction(make_transaction("kv/none", &unknown)));
  // All three stay pending until run() carries the requests and answers across.
  EXPECT_EQ(3, pair.client_iface.pending_transaction_count());
  pair.run();
  EXPECT_EQ(1, ok.calls);
  EXPECT_EQ(0, ok.code);
  EXPECT_EQ("abab", ok.key);
  EXPECT_EQ(1, refused.calls);
  EXPECT_EQ(7, refused.code);
  EXPECT_EQ("refused on request", refused.text);
  EXPECT_EQ(1, unknown.calls);
  // An unknown service name is answered with code 50 and a fixed text rather than dropped, so the
  // caller still gets exactly one completion.
  EXPECT_EQ(50, unknown.code);
  EXPECT_EQ("Unknown transaction service name", unknown.text);
  EXPECT_EQ(0, pair.client_iface.pending_transaction_count());
}

TEST(ChannelInterface, FailureWithoutCodeGoesOutAsCodeOne) {
  krel_rpc_channel_interface iface;
  krel_frameinfo request;
  request.set_transaction_id(42);
  // Error code 0 with a null text is not sent as a success: it goes out as code 1 with a default
  // message.
  iface.send_transaction_failure_response(request, 0, nullptr);
  krel_rpc_frame frame;
  // The interface has no peer, so the queued frame is taken directly to inspect it.
  ASSERT_EQ(1, iface.tx_take_frame(frame));
  EXPECT_EQ(4, frame.info->message_type());
  EXPECT_EQ(42u, frame.info->transaction_id());
  EXPECT_EQ(1, frame.info->error_code());
  EXPECT_EQ("(caller did not specify an error code)", frame.info->failure_message());
}

TEST(ChannelInterface, UnanswerableResponseCompletesWithCodeFour) {
  krel_rpc_channel_interface iface;
  completion_log log;
  // The request frame is taken below only to learn the transaction id the interface assigned.
  iface.tx_own_and_send_transaction(make_transaction("kv/echo", &log));
  krel_rpc_frame request;
  ASSERT_EQ(1, iface.tx_take_frame(request));
  krel_frameinfo response;
  response.set_message_type(3);
  response.set_transaction_id(request.info->transaction_id());
  response.set_proto_name("krel_client_rpc.generic_kv_event");
  const uint8_t junk[] = {0x0a, 0x05, 'a'};  // a string field longer than the payload
  // rx_store_block runs the completion within this call; a payload that fails to parse completes
  // the transaction with code 4 and the parse-failure text.
  iface.rx_store_block(response, junk, sizeof junk);
  EXPECT_EQ(1, log.calls);
  EXPECT_EQ(4, log.code);
  EXPECT_EQ("respose proto parse failed", log.text);
}

TEST(ChannelInterface, TransactionTimesOutAtTheFifteenthTickAndLateAnswerIsDropped) {
  authenticated_pair pair;
  pair.server_iface.register_transaction_handler(new echo_service);
  completion_log log;
  pair.client_iface.tx_own_and_send_transaction(make_transaction("kv/echo", &log));
  // The request reaches the client's channel but the server is not reading yet.
  krel_rpc_pump_frames(pair.client, pair.client_iface);
  // Each tick is one step of the timeout countdown; after 14 ticks the transaction is still
  // pending.
  for (int i = 1; i <= 14; ++i) pair.client_iface.tick();
  EXPECT_EQ(0, log.calls);
  // The fifteenth tick expires the transaction with code 30.
  pair.client_iface.tick();
  EXPECT_EQ(1, log.calls);
  EXPECT_EQ(30, log.code);
  EXPECT_EQ("transaction timeout", log.text);
  pair.run();  // the answer arrives now and finds nothing pending
  // The late answer leaves the log untouched: still one call and code 30.
  EXPECT_EQ(1, log.calls);
  EXPECT_EQ(30, log.code);
}

TEST(ChannelInterface, NegativeTimeoutNeverExpires) {
  krel_rpc_channel_interface iface;
  completion_log log;
  // The fourth constructor argument is the timeout; -1 disables expiry, so 100 ticks pass without
  // a completion.
  auto* t = new kv_transaction("kv/echo", &log, log_completion, -1);
  iface.tx_own_and_send_transaction(t);
  for (int i = 0; i < 100; ++i) iface.tick();
  EXPECT_EQ(0, log.calls);
}

TEST(ChannelInterface, ShutdownCompletesPendingWithCodeThirtyAndRefusesSends) {
  authenticated_pair pair;
  completion_log a, b, refused;
  pair.client_iface.tx_own_and_send_transaction(make_transaction("kv/echo", &a));
  pair.client_iface.tx_own_and_send_transaction(make_transaction("kv/echo", &b));
  // shutdown completes every pending transaction at once with code 30, the same code a timeout
  // uses.
  pair.client_iface.shutdown();
  EXPECT_EQ(1, a.calls);
  EXPECT_EQ(30, a.code);
  EXPECT_EQ(1, b.calls);
  EXPECT_EQ(30, b.code);
  // After shutdown, sends return 0 and the interface reports itself disabled.
  EXPECT_EQ(0, pair.client_iface.tx_own_and_send_transaction(make_transaction("kv/echo", &refused)));
  EXPECT_EQ(0, refused.calls) << "a refused transaction never completes";
  text_block m;
  EXPECT_EQ(0, pair.client_iface.tx_send_packet("text_block", m));
  EXPECT_TRUE(pair.client_iface.is_disabled());
}

// A settable clock for the round-trip measurement.
int64_t fake_now = 1000000;
// Installed with set_clock so that round trips are measured from fake_now; fake_now is global
// state shared by the tests in this file.
int64_t fake_clock() { return fake_now; }

// figures holds own latency, own average, peer latency and peer average, in the order
// record_keepalive receives them; failed starts at -1 so an unreported state is visible.
struct keepalive_log {
  int calls = 0;
  int failed = -1;
  int figures[4] = {};
};

// Keepalive callback; user is the keepalive_log that was passed to set_keepalive_callback.
void record_keepalive(void* user, int failed, int own, int own_avg, int peer, int peer_avg) {
  auto* log = static_cast<keepalive_log*>(user);
  ++log->calls;
  log->failed = failed;
  int values[4] = {own, own_avg, peer, peer_avg};
  std::copy(values, values + 4, log->figures);
}

// Ticks until the interface sends its ping and returns that request frame.
krel_rpc_frame tick_until_ping(krel_rpc_channel_interface& iface, int* ticks) {
  krel_rpc_frame frame;
  *ticks = 0;
  // The 100-tick cap keeps a missing ping from looping forever; *ticks reports how many ticks it
  // took.
  while (!iface.tx_frame_available() && *ticks < 100) {
    iface.tick();
    ++*ticks;
  }
  iface.tx_take_frame(frame);
  return frame;
}

// Builds the reply to ping by hand, using the ping's transaction id and a keepalive_info payload
// that carries the peer's latency. It stores the reply directly, so the keepalive callback runs
// inside this call.
void answer_ping(krel_rpc_channel_interface& iface, const krel_rpc_frame& ping, int peer_latency) {
  keepalive_info reply;
  reply.set_latency_ms(peer_latency);
  std::string payload = reply.SerializeAsString();
  krel_frameinfo info;
  info.set_message_type(3);
  info.set_transaction_id(ping.info->transaction_id());
  info.set_proto_name("krel_server_rpc.keepalive_info");
  iface.rx_store_block(info, reinterpret_cast<const uint8_t*>(payload.data()), static_cast<int>(payload.size()));
}

TEST(Keepalive, LatencyFiguresFollowTheRunningAverage) {
  krel_rpc_channel_interface iface;
  iface.set_clock(fake_clock);
  keepalive_log log;
  iface.set_keepalive_callback(record_keepalive, &log);
  int ticks = 0;
  krel_rpc_frame ping = tick_until_ping(iface, &ticks);
  EXPECT_EQ(30, ticks) << "first ping 30 seconds after creation";
  ASSERT_TRUE(ping.info);
  EXPECT_EQ("rpc/ping", ping.info->rpc_service_name());
  EXPECT_EQ(2, ping.info->message_type());
  EXPECT_EQ(15000, ping.info->timeout_ms());
  // After a ping is sent, the next one is scheduled 27 to 33 ticks ahead, so the test only bounds
  // the countdown.
  EXPECT_GE(iface.keepalive_countdown(), 27);
  EXPECT_LE(iface.keepalive_countdown(), 33);

  // 120 ms pass between ping and answer, so the first round trip is 120 ms. With no earlier
  // samples, both averages equal the first figures, 120 and 80.
  fake_now += 120;
  answer_ping(iface, ping, 80);
  EXPECT_EQ(1, log.calls);
  EXPECT_EQ(0, log.failed);
  EXPECT_EQ((std::vector<int>{120, 120, 80, 80}), std::vector<int>(log.figures, log.figures + 4));

  ping = tick_until_ping(iface, &ticks);
  EXPECT_GE(ticks, 27);
  EXPECT_LE(ticks, 33);
  keepalive_info request;
  request.ParseFromArray(ping.payload.get(), ping.length);
  EXPECT_EQ(120, request.latency_ms()) << "the ping carries our own latency";
  fake_now += 40;
  answer_ping(iface, ping, 100);
  // Each average moves a quarter of the way toward the new sample: own 120 + (40 - 120) / 4 = 100,
  // peer 80 + (100 - 80) / 4 = 85.
  EXPECT_EQ((std::vector<int>{40, 100, 100, 85}), std::vector<int>(log.figures, log.figures + 4));

  // A round trip of 0 ms is bogus: own figures stay, peer figures move on.
  ping = tick_until_ping(iface, &ticks);
  answer_ping(iface, ping, 60);
  // The peer average goes 85 + (60 - 85) / 4 = 78.75, which is kept as 78.
  EXPECT_EQ((std::vector<int>{40, 100, 60, 78}), std::vector<int>(log.figures, log.figures + 4));
}

TEST(Keepalive, UnansweredPingReportsFailure) {
  krel_rpc_channel_interface iface;
  keepalive_log log;
  iface.set_keepalive_callback(record_keepalive, &log);
  int ticks = 0;
  tick_until_ping(iface, &ticks);
  // Nobody answers the ping; fifteen more ticks let it time out, and the callback reports failed
  // as 1.
  for (int i = 0; i < 15; ++i) iface.tick();
  EXPECT_EQ(1, log.calls);
  EXPECT_EQ(1, log.failed);
}

TEST(Keepalive, PeersPingEachOtherOverTheChannel) {
  authenticated_pair pair;
  keepalive_log client_log, server_log;
  pair.client_iface.set_keepalive_callback(record_keepalive, &client_log);
  pair.server_iface.set_keepalive_callback(record_keepalive, &server_log);
  // Each round ticks both sides once and then runs the pair to exchange frames. With the first
  // ping at tick 30 and the next 27 to 33 ticks later, 70 rounds give each side at least two
  // answered pings.
  for (int second = 0; second < 70; ++second) {
    pair.client_iface.tick();
    pair.server_iface.tick();
    pair.run();
  }
  EXPECT_GE(client_log.calls, 2);
  EXPECT_GE(server_log.calls, 2);
  EXPECT_EQ(0, client_log.failed);
  EXPECT_EQ(0, server_log.failed);
}

}  // namespace
