// The one-line negotiation in both roles: every answer the client can get and every request the
// server can get, and the hand-over of bytes to the frame layer.
#include <gtest/gtest.h>

#include <string>

#include "krel_rpc/channel_base.h"

namespace {

// Reads up to size bytes that the channel wants to send; a result of 0 or less gives an empty
// string. The default buffer is far larger than any handshake line.
std::string take_output(krel_rpc_channel_base& c, int size = 15996) {
  std::string buf(static_cast<size_t>(size), '\0');
  int n = c.tx_get_bytes(buf.data(), size);
  return buf.substr(0, static_cast<size_t>(n > 0 ? n : 0));
}

// One client-side case: the server's answer line, whether the channel should open, and the
// expected failure text or null.
struct client_case {
  const char* answer;
  bool opens;
  const char* failure;
};

TEST(Handshake, ClientSendsRequestThenJudgesTheAnswer) {
  // 5999 bytes with no line feed, more than the handshake accepts as one line.
  const std::string trash(5999, 'x');
  // The keyword and protocol name are matched ignoring case. A carriage return before the line
  // feed is not stripped, so that protocol token does not match.
  const client_case cases[] = {
      {"ACK krel_proto_rpc_1.0\n", true, nullptr},
      {"ack KREL_PROTO_RPC_1.0\n", true, nullptr},
      {"NACK no valid protocols\n", false, "server had no matching protocols: no valid protocols"},
      {"NACK\n", false, "server had no matching protocols"},
      {"ACK\n", false, "bad server ack - no args found"},
      {"ACK other_proto\n", false, "bad server protocol - all request types invalid or unknown"},
      {"ACK krel_proto_rpc_1.0\r\n", false, "bad server protocol - all request types invalid or unknown"},
      {"REQUEST krel_proto_rpc_1.0\n", false, "server sent us REQUEST instead of ack, perhaps not in server mode?"},
      {"HTTP/1.1 400 Bad Request\n", false, "server sent us trash instead of ack"},
      {trash.c_str(), false, "bad server protocol - got lots of trash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer).substr(0, 40));
    // Each case uses a new client channel, which queues its request line at construction.
    krel_rpc_channel_base ch(krel_rpc_channel_base::role_client);
    EXPECT_EQ("REQUEST krel_proto_rpc_1.0\n", take_output(ch));
    EXPECT_EQ(krel_rpc_channel_base::st_client_wait_answer, ch.state());
    int n = static_cast<int>(std::string(c.answer).size());
    // rx_store_bytes reports all bytes consumed even when the answer fails the channel.
    EXPECT_EQ(n, ch.rx_store_bytes(c.answer, n));
    EXPECT_EQ(c.opens, ch.is_open());
    if (c.failure) {
      ASSERT_NE(nullptr, ch.failure_text());
      EXPECT_STREQ(c.failure, ch.failure_text());
      EXPECT_EQ(krel_rpc_channel_base::st_failed, ch.state());
      // A failed channel takes no more input.
      EXPECT_EQ(0, ch.rx_space_available());
      EXPECT_EQ(0, ch.rx_store_bytes("more", 4)) << "bytes after a failure are not consumed";
    } else {
      EXPECT_EQ(nullptr, ch.failure_text());
    }
  }
}

TEST(Handshake, ClientFailsOnEarlyBytesAndOnATooSmallBuffer) {
  krel_rpc_channel_base early(krel_rpc_channel_base::role_client);
  // A client that receives bytes before its request has been read out fails and consumes none of
  // them.
  EXPECT_EQ(0, early.rx_store_bytes("ACK krel_proto_rpc_1.0\n", 23));
  EXPECT_STREQ("bad server protocol - got early bytes", early.failure_text());

  krel_rpc_channel_base small(krel_rpc_channel_base::role_client);
  // The request line is 27 bytes, so a 26-byte buffer gets nothing and the channel fails instead
  // of sending part of the line.
  EXPECT_EQ("", take_output(small, 26));
  EXPECT_EQ(krel_rpc_channel_base::st_failed, small.state());
}

TEST(Handshake, AnswerSplitAcrossReadsAndNearlyFullLineStillWork) {
  krel_rpc_channel_base ch(krel_rpc_channel_base::role_client);
  take_output(ch);
  const std::string answer = "ACK krel_proto_rpc_1.0\n";
  // Feeding one byte per call shows the answer is assembled across reads.
  for (char c : answer) ch.rx_store_bytes(&c, 1);
  EXPECT_TRUE(ch.is_open());

  // 5998 characters and a line feed is still a line (and trash, but not "lots of trash").
  krel_rpc_channel_base long_line(krel_rpc_channel_base::role_client);
  take_output(long_line);
  std::string line(5998, 'y');
  line += '\n';
  long_line.rx_store_bytes(line.data(), static_cast<int>(line.size()));
  EXPECT_STREQ("server sent us trash instead of ack", long_line.failure_text());
}

TEST(Handshake, FrameInTheSameReadAsTheAnswerIsDelivered) {
  krel_rpc_channel_base server(krel_rpc_channel_base::role_server);
  std::string request = "REQUEST krel_proto_rpc_1.0\n";
  server.rx_store_bytes(request.data(), static_cast<int>(request.size()));
  krel_frameinfo info;
  info.set_rpc_service_name("early");
  info.set_message_type(1);
  server.tx_send_block(info, "abc", 3);
  std::string answer_and_frame = take_output(server);
  // The 23-byte ACK line comes first, and the frame bytes follow it in the same output.
  ASSERT_EQ(0u, answer_and_frame.find("ACK krel_proto_rpc_1.0\n"));
  ASSERT_GT(answer_and_frame.size(), 23u);

  krel_rpc_channel_base client(krel_rpc_channel_base::role_client);
  take_output(client);
  // Bytes after the answer's line feed go on to the frame layer, so the frame is ready as soon as
  // the answer is stored.
  client.rx_store_bytes(answer_and_frame.data(), static_cast<int>(answer_and_frame.size()));
  ASSERT_TRUE(client.is_open());
  krel_rpc_frame frame;
  ASSERT_EQ(1, client.rx_take_block(frame));
  EXPECT_EQ("early", frame.info->rpc_service_name());
  EXPECT_EQ(3, frame.length);
}

struct server_case {
  const char* request;
  const char* answer;   // the line the server sends
  const char* failure;  // the failure after the answer went out, or null
};

TEST(Handshake, ServerAnswersEveryKindOfRequest) {
  const std::string trash(5999, 'z');
  // The server accepts a request that names the protocol anywhere among its arguments, matched
  // ignoring case, and answers with the token as the client wrote it. Otherwise it sends a NACK
  // whose text depends on what was wrong.
  const server_case cases[] = {
      {"REQUEST krel_proto_rpc_1.0\n", "ACK krel_proto_rpc_1.0\n", nullptr},
      {"request other KREL_Proto_RPC_1.0 more\n", "ACK KREL_Proto_RPC_1.0\n", nullptr},
      {"HELLO krel_proto_rpc_1.0\n", "NACK bad request\n", "bad client protocol - no request found"},
      {"REQUEST\n", "NACK bad request args\n", "bad client protocol - no request args found"},
      {"REQUEST v2 v3\n", "NACK no valid protocols\n", "bad client protocol - all request types invalid or unknown"},
      {trash.c_str(), "NACK bad request\n", "bad client protocol - got lots of trash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.request).substr(0, 40));
    krel_rpc_channel_base ch(krel_rpc_channel_base::role_server);
    EXPECT_EQ("", take_output(ch)) << "the server waits for the request";
    int n = static_cast<int>(std::string(c.request).size());
    EXPECT_EQ(n, ch.rx_store_bytes(c.request, n));
    if (c.failure) {
      EXPECT_EQ(nullptr, ch.failure_text()) << "no failure while the refusal is still to be sent";
    }
    // Taking the refusal out is what moves the channel into st_failed with its failure text.
    EXPECT_EQ(c.answer, take_output(ch));
    if (c.failure) {
      ASSERT_NE(nullptr, ch.failure_text());
      EXPECT_STREQ(c.failure, ch.failure_text());
      EXPECT_EQ(krel_rpc_channel_base::st_failed, ch.state());
    } else {
      EXPECT_TRUE(ch.is_open());
    }
  }
}

TEST(Handshake, BogusRoleFailsAndResetRestoresARole) {
  // 3 is not one of the role constants; the channel starts failed and sends nothing.
  krel_rpc_channel_base bogus(3);
  EXPECT_EQ(krel_rpc_channel_base::st_failed, bogus.state());
  EXPECT_EQ("", take_output(bogus));

  krel_rpc_channel_base ch(krel_rpc_channel_base::role_client);
  take_output(ch);
  ch.rx_store_bytes("NACK\n", 5);
  ASSERT_NE(nullptr, ch.failure_text());
  // reset keeps the client role: the failure clears and the request line is queued again.
  ch.reset();
  EXPECT_EQ(nullptr, ch.failure_text());
  EXPECT_EQ("REQUEST krel_proto_rpc_1.0\n", take_output(ch));
}

}  // namespace
