// The three-way challenge exchange: both real ends together, and each end against a scripted
// peer that sends what a hostile or broken peer could send.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "krel_rpc/channel_authenticated.h"
#include "tests/rpc/rpc_pair.h"

namespace {

using krel_rpc::krel_rpc_channel_auth;

// The far end of a channel under test, speaking through a bare negotiating channel so that it
// can send anything.
struct scripted_peer {
  // The bare channel gets the opposite role: the tests pass 2 when the tested end was made with 1,
  // and 1 when it was made with 2.
  scripted_peer(krel_rpc_channel_authenticated& tested, int role) : tested(tested), base(role) {}

  // Bytes taken from each end are stored into the other, in rounds, until a round moves nothing or
  // ten rounds have passed. Every reply can provoke another, so a single pass would leave later
  // steps of the exchange unsent.
  void exchange() {
    for (int i = 0; i < 10; ++i) {
      std::string out = drain(tested);
      if (!out.empty()) base.rx_store_bytes(out.data(), static_cast<int>(out.size()));
      std::string in = drain(base);
      if (!in.empty()) tested.rx_store_bytes(in.data(), static_cast<int>(in.size()));
      if (out.empty() && in.empty()) break;
    }
  }

  // The authentication messages the tested end has sent so far.
  std::vector<krel_rpc_channel_auth> received() {
    // Reads every frame queued at the bare end, checks that it is an owner-1 authentication
    // message, and appends it to seen. The result therefore includes earlier messages too, and
    // callers using back() get the latest one.
    exchange();
    krel_rpc_frame frame;
    while (base.rx_take_block(frame)) {
      krel_rpc_channel_auth m;
      EXPECT_EQ(1, frame.info->owner());
      EXPECT_EQ("krel_rpc.krel_rpc_channel_auth", frame.info->proto_name());
      EXPECT_TRUE(m.ParseFromArray(frame.payload.get(), frame.length));
      seen.push_back(m);
    }
    return seen;
  }

  // Defaults to owner 1 and the authentication type name. Cases override them to send frames the
  // tested end must refuse.
  void send(const krel_rpc_channel_auth& m, int owner = 1, const char* proto = "krel_rpc.krel_rpc_channel_auth") {
    std::string payload = m.SerializeAsString();
    send_raw(owner, proto, payload);
  }
  void send_raw(int owner, const char* proto, const std::string& payload) {
    krel_frameinfo info;
    info.set_owner(owner);
    info.set_proto_name(proto);
    base.tx_send_block(info, payload.data(), static_cast<int>(payload.size()));
    // After this exchange the tested end has handled the frame, and any reply it makes is already
    // queued when send returns.
    exchange();
  }

  krel_rpc_channel_authenticated& tested;
  krel_rpc_channel_base base;
  std::vector<krel_rpc_channel_auth> seen;
};

std::string public_text(const krk& k) {
  std::string t;
  k.epkt(t);
  return t;
}

std::string sign(const krk& k, const std::string& text) {
  std::string s;
  k.ss(text.c_str(), s);
  return s;
}

// rpc_pair runs a real client and server against each other. Each status callback fires once
// without failure, each end learns the other's name, and failure_text stays null after success.
TEST(Authentication, BothEndsAuthenticateEachOther) {
  rpc_pair pair;
  pair.run();
  EXPECT_TRUE(pair.client.is_authenticated());
  EXPECT_TRUE(pair.server.is_authenticated());
  EXPECT_EQ(1, pair.client_status.calls);
  EXPECT_FALSE(pair.client_status.failed);
  EXPECT_EQ(1, pair.server_status.calls);
  EXPECT_FALSE(pair.server_status.failed);
  EXPECT_STREQ("test-server", pair.client.peer_name());
  EXPECT_STREQ("test-client", pair.server.peer_name());
  EXPECT_EQ(nullptr, pair.client.failure_text());
  EXPECT_EQ(nullptr, pair.server.failure_text());
}

// Both a null key and a key imported from public text alone fail inside the constructor. The
// channel is already in st_failed with "Internal Error" before any bytes move.
TEST(Authentication, ClientWithoutAKeySetFailsCleanly) {
  krk public_only;
  public_only.ipkt(public_text(test_keys().client).c_str());
  const krk* without_private[] = {nullptr, &public_only};
  for (const krk* key : without_private) {
    krel_rpc_channel_authenticated client(key, &test_keys().root_public, 1);
    ASSERT_NE(nullptr, client.failure_text());
    EXPECT_STREQ("Internal Error", client.failure_text());
    EXPECT_EQ(krel_rpc_channel_authenticated::st_failed, client.state());
  }
}

struct client_case {
  const char* name;
  // Given the client's first message, makes the scripted server answer.
  std::function<void(scripted_peer&, const krel_rpc_channel_auth&)> answer;
  const char* failure;
  // Whether the client should answer the failure with a close message (auth_type 5); in these
  // cases only the wrong signature expects one.
  bool expects_close = false;
};

// The server's auth_type 2 reply carries its nonce, its public key and sign applied to the
// client's nonce. Passing another key or another client nonce makes the reply fail the client's
// checks.
krel_rpc_channel_auth server_nonce_message(const krk& key, const std::string& client_nonce, const std::string& nonce) {
  krel_rpc_channel_auth m;
  m.set_auth_type(2);
  m.set_server_nonce(nonce);
  m.set_server_public_key(public_text(key));
  m.set_server_hash(sign(key, client_nonce));
  return m;
}

// Each case reads the client's opening message (auth_type 1 with a 16-byte nonce), then answers as
// the case's server. The client must fail with the listed text, report it once through the status
// callback, stay unauthenticated, and send a close only where expects_close says so.
TEST(Authentication, ClientRejectsHostileServers) {
  const auto& keys = test_keys();
  // 16 bytes is accepted while the 15-byte case is refused with "Bad Server Nonce", so 16 is the
  // shortest server nonce the client takes.
  const std::string nonce(16, 'n');
  const client_case cases[] = {
      {"rogue root", [&](scripted_peer& p, const krel_rpc_channel_auth& first) {
         p.send(server_nonce_message(keys.rogue_server, first.client_nonce(), nonce));
       }, "Bad Server Public Key"},
      {"forged endorsement", [&](scripted_peer& p, const krel_rpc_channel_auth& first) {
         p.send(server_nonce_message(keys.forged_server, first.client_nonce(), nonce));
       }, "Bad Server Public Key"},
      {"no key", [&](scripted_peer& p, const krel_rpc_channel_auth& first) {
         auto m = server_nonce_message(keys.server, first.client_nonce(), nonce);
         // A reply with no key at all fails the same way as a key from an unknown root.
         m.clear_server_public_key();
         p.send(m);
       }, "Bad Server Public Key"},
      {"wrong signature", [&](scripted_peer& p, const krel_rpc_channel_auth&) {
         // The signature covers text other than the client's nonce. This is the only case where
         // the client answers with a close.
         p.send(server_nonce_message(keys.server, "some other nonce", nonce));
       }, "Invalid Login", true},
      {"short nonce", [&](scripted_peer& p, const krel_rpc_channel_auth& first) {
         p.send(server_nonce_message(keys.server, first.client_nonce(), std::string(15, 'n')));
       }, "Bad Server Nonce"},
      {"data frame before the verdict", [&](scripted_peer& p, const krel_rpc_channel_auth& first) {
         p.send(server_nonce_message(keys.server, first.client_nonce(), nonce));
         // An owner-0 application frame arriving before the verdict is a protocol error, even
         // after a valid server reply.
         p.send_raw(0, "krel_client_rpc.text_block", "");
       }, "Protocol Error"},
      {"verdict while waiting for the nonce", [&](scripted_peer& p, const krel_rpc_channel_auth&) {
         krel_rpc_channel_auth m;
         m.set_auth_type(4);
         m.set_verdict(1);
         p.send(m);
       }, "Protocol Error"},
      {"rejected", [&](scripted_peer& p, const krel_rpc_channel_auth& first) {
         p.send(server_nonce_message(keys.server, first.client_nonce(), nonce));
         krel_rpc_channel_auth m;
         m.set_auth_type(4);
         m.set_verdict(2);
         p.send(m);
       }, "Client Credentials Rejected"},
      {"close", [&](scripted_peer& p, const krel_rpc_channel_auth&) {
         krel_rpc_channel_auth m;
         m.set_auth_type(5);
         p.send(m);
       }, "Peer Requested Close"},
      {"wrong type name", [&](scripted_peer& p, const krel_rpc_channel_auth& first) {
         // Correct content under another type name is still refused.
         p.send(server_nonce_message(keys.server, first.client_nonce(), nonce), 1, "krel_rpc.other");
       }, "Protocol Error"},
      {"unparsable", [&](scripted_peer& p, const krel_rpc_channel_auth&) {
         p.send_raw(1, "krel_rpc.krel_rpc_channel_auth", "\xff\xff");
       }, "Protocol Error"},
      {"unknown auth type", [&](scripted_peer& p, const krel_rpc_channel_auth&) {
         krel_rpc_channel_auth m;
         m.set_auth_type(9);
         p.send(m);
       }, "Protocol Error"},
      {"client's own message echoed", [&](scripted_peer& p, const krel_rpc_channel_auth& first) {
         // The client's own auth_type 1 message, sent back to it, is not a valid reply.
         p.send(first);
       }, "Protocol Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    krel_rpc_channel_authenticated client(&keys.client, &keys.root_public, 1);
    status_record status;
    client.set_status_callback(record_status, &status);
    scripted_peer server(client, 2);
    auto first = server.received();
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ(1, first[0].auth_type());
    EXPECT_EQ(16u, first[0].client_nonce().size());
    c.answer(server, first[0]);
    ASSERT_NE(nullptr, client.failure_text());
    EXPECT_STREQ(c.failure, client.failure_text());
    EXPECT_EQ(1, status.calls);
    EXPECT_EQ(c.failure, status.failure);
    EXPECT_FALSE(client.is_authenticated());
    auto sent = server.received();
    // A close was sent when more than the opening message arrived and the last message is
    // auth_type 5.
    bool closed = sent.size() > 1 && sent.back().auth_type() == 5;
    EXPECT_EQ(c.expects_close, closed);
  }
}

// A 40-byte nonce is accepted, and the client's auth_type 3 reply holds a signature over all 40
// bytes, which vss confirms by returning 1.
TEST(Authentication, LongServerNonceIsSignedWhole) {
  const auto& keys = test_keys();
  krel_rpc_channel_authenticated client(&keys.client, &keys.root_public, 1);
  scripted_peer server(client, 2);
  auto first = server.received();
  const std::string nonce(40, 'q');
  server.send(server_nonce_message(keys.server, first[0].client_nonce(), nonce));
  auto sent = server.received();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(3, sent[1].auth_type());
  EXPECT_EQ(1, keys.client.vss(nonce.c_str(), sent[1].client_hash().c_str()));
  EXPECT_EQ(nullptr, client.failure_text());

  // Frames that follow the verdict in the same read are application frames, released at once.
  krel_rpc_channel_auth verdict;
  verdict.set_auth_type(4);
  verdict.set_verdict(1);
  krel_frameinfo info;
  info.set_owner(1);
  info.set_proto_name("krel_rpc.krel_rpc_channel_auth");
  std::string payload = verdict.SerializeAsString();
  // The verdict and the application frame are queued together before one exchange, so they arrive
  // in the same read. The application frame must come out of rx_take_block as soon as the verdict
  // authenticates the client.
  server.base.tx_send_block(info, payload.data(), static_cast<int>(payload.size()));
  krel_frameinfo app;
  app.set_rpc_service_name("text_block");
  app.set_message_type(1);
  server.base.tx_send_block(app, "x", 1);
  server.exchange();
  EXPECT_TRUE(client.is_authenticated());
  krel_rpc_frame frame;
  ASSERT_EQ(1, client.rx_take_block(frame));
  EXPECT_EQ("text_block", frame.info->rpc_service_name());
}

// After "Bad Server Nonce", junk bytes that would break the frame layer leave the first reason in
// place, and the callback is not called again.
TEST(Authentication, SecondFailureKeepsTheFirstText) {
  const auto& keys = test_keys();
  krel_rpc_channel_authenticated client(&keys.client, &keys.root_public, 1);
  status_record status;
  client.set_status_callback(record_status, &status);
  scripted_peer server(client, 2);
  auto first = server.received();
  server.send(server_nonce_message(keys.server, first[0].client_nonce(), std::string(15, 'n')));
  // Then the frame layer breaks as well.
  std::string junk(20, '\x55');
  client.rx_store_bytes(junk.data(), static_cast<int>(junk.size()));
  EXPECT_STREQ("Bad Server Nonce", client.failure_text());
  EXPECT_EQ(1, status.calls);
}

TEST(Authentication, NegotiationFailureBecomesTheChannelFailure) {
  const auto& keys = test_keys();
  krel_rpc_channel_authenticated client(&keys.client, &keys.root_public, 1);
  status_record status;
  client.set_status_callback(record_status, &status);
  // The client's negotiation request is taken off first, so the 24-byte NACK line arrives as the
  // answer to it. The server's text after "NACK " becomes the channel failure, following "server
  // had no matching protocols: ".
  drain(client);
  client.rx_store_bytes("NACK no valid protocols\n", 24);
  ASSERT_NE(nullptr, client.failure_text());
  EXPECT_STREQ("server had no matching protocols: no valid protocols", client.failure_text());
  EXPECT_EQ("server had no matching protocols: no valid protocols", status.failure);

  // A frame layer failure after authentication ends an authenticated channel too.
  rpc_pair pair;
  pair.run();
  ASSERT_TRUE(pair.client.is_authenticated());
  std::string junk(12, '\x01');
  pair.client.rx_store_bytes(junk.data(), static_cast<int>(junk.size()));
  krel_rpc_frame frame;
  // Once corrupt bytes arrive on an authenticated channel, no frame comes out and the failure
  // reads "receive data corruption".
  EXPECT_EQ(0, pair.client.rx_take_block(frame));
  ASSERT_NE(nullptr, pair.client.failure_text());
  EXPECT_STREQ("receive data corruption", pair.client.failure_text());
}

struct server_case {
  const char* name;
  std::function<void(scripted_peer&, krel_rpc_channel_authenticated&)> script;
  const char* failure;
  // Holds the verdict of the last auth_type 4 message the server sent; 2 marks a server that
  // rejected the client after the full exchange.
  int verdict_sent;  // 0: none
};

// The client's auth_type 1 opening message, with its nonce and public key.
krel_rpc_channel_auth client_nonce_message(const krk& key, const std::string& nonce) {
  krel_rpc_channel_auth m;
  m.set_auth_type(1);
  m.set_client_nonce(nonce);
  m.set_client_public_key(public_text(key));
  return m;
}

TEST(Authentication, ServerRejectsHostileClients) {
  const auto& keys = test_keys();
  const std::string nonce(16, 'c');
  // The scripted client's negotiation request reaches the server first, and exchange carries the
  // answer back. Only then are later messages read as authentication messages.
  auto start = [](scripted_peer& p) {
    // The scripted client negotiates first.
    std::string request = drain(p.base);
    p.tested.rx_store_bytes(request.data(), static_cast<int>(request.size()));
    p.exchange();
  };
  const server_case cases[] = {
      {"short nonce", [&](scripted_peer& p, krel_rpc_channel_authenticated&) {
         start(p);
         // A 15-byte client nonce fails at once, before any verdict is sent.
         p.send(client_nonce_message(keys.client, std::string(15, 'c')));
       }, "Bad Client Nonce", 0},
      // A refused key still gets the exchange up to the rejecting verdict, so the client learns why.
      {"rogue client key", [&](scripted_peer& p, krel_rpc_channel_authenticated&) {
         start(p);
         p.send(client_nonce_message(keys.rogue_server, nonce));
         // With an unendorsed key the server has not failed yet. It still sends its own nonce,
         // which the scripted client signs so that the exchange reaches the rejecting verdict.
         EXPECT_EQ(nullptr, p.tested.failure_text());
         krel_rpc_channel_auth m;
         m.set_auth_type(3);
         auto sent = p.received();
         ASSERT_FALSE(sent.empty());
         m.set_client_hash(sign(keys.rogue_server, sent.back().server_nonce()));
         p.send(m);
       }, "Bad Client Public Key", 2},
      {"garbage client key", [&](scripted_peer& p, krel_rpc_channel_authenticated&) {
         start(p);
         krel_rpc_channel_auth m = client_nonce_message(keys.client, nonce);
         // A key text the server cannot use also ends in verdict 2, like an unendorsed key.
         m.set_client_public_key("0:x:y:AAAA:");
         p.send(m);
         krel_rpc_channel_auth hash;
         hash.set_auth_type(3);
         hash.set_client_hash("AAAA");
         p.send(hash);
       }, "Bad Client Public Key", 2},
      {"wrong hash", [&](scripted_peer& p, krel_rpc_channel_authenticated&) {
         start(p);
         p.send(client_nonce_message(keys.client, nonce));
         krel_rpc_channel_auth m;
         m.set_auth_type(3);
         // A valid key signing the wrong text gives "Invalid Client Credentials" with verdict 2.
         m.set_client_hash(sign(keys.client, "not the server nonce"));
         p.send(m);
       }, "Invalid Client Credentials", 2},
      {"hash before nonce", [&](scripted_peer& p, krel_rpc_channel_authenticated&) {
         start(p);
         krel_rpc_channel_auth m;
         m.set_auth_type(3);
         // A hash sent before any nonce is a protocol error, and no verdict is sent.
         p.send(m);
       }, "Protocol Error", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    krel_rpc_channel_authenticated server(&keys.server, &keys.root_public, 2);
    status_record status;
    server.set_status_callback(record_status, &status);
    scripted_peer client(server, 1);
    c.script(client, server);
    ASSERT_NE(nullptr, server.failure_text());
    EXPECT_STREQ(c.failure, server.failure_text());
    EXPECT_EQ(c.failure, status.failure);
    auto sent = client.received();
    int verdict = 0;
    // Only the last auth_type 4 message counts; 0 remains when none was sent.
    for (const auto& m : sent)
      if (m.auth_type() == 4) verdict = m.verdict();
    EXPECT_EQ(c.verdict_sent, verdict);
  }
}

// Between the real ends, the client learns only "Client Credentials Rejected" from the verdict,
// while the server keeps the more specific "Bad Client Public Key".
TEST(Authentication, ClientWithAnUnendorsedKeyHearsItWasRejected) {
  rpc_pair pair(&test_keys().rogue_server);
  pair.run();
  EXPECT_FALSE(pair.client.is_authenticated());
  EXPECT_FALSE(pair.server.is_authenticated());
  EXPECT_STREQ("Client Credentials Rejected", pair.client.failure_text());
  EXPECT_STREQ("Bad Client Public Key", pair.server.failure_text());
}

// After authentication, a frame the upper layer sends with owner 1, the owner the authentication
// messages use, is refused. tx_send_block returns 0 and the channel goes to st_failed.
TEST(Authentication, UpperLayerMayNotSendChannelFrames) {
  rpc_pair pair;
  pair.run();
  krel_frameinfo info;
  info.set_owner(1);
  EXPECT_EQ(0, pair.client.tx_send_block(info, "x", 1));
  EXPECT_EQ(krel_rpc_channel_authenticated::st_failed, pair.client.state());
}

}  // namespace
