// The TLS text port with openssl s_client as the client: prompts, telnet ECHO around the
// password, plain ANSI game text without in-band tags.
#include <gtest/gtest.h>

#include "tests/server_integration/demo_server_process.h"

namespace {

// Runs a whole new-character session on the text port and checks the raw bytes the client
// received, including the negotiation around the password prompt.
TEST(TextPortTest, LoginHidesThePasswordAndPlaysInPlainText) {
  demo_server_process server;
  ASSERT_TRUE(server.start());
  s_client_child client;
  ASSERT_TRUE(client.start(server.text_port));
  ASSERT_TRUE(client.wait_for_output("By what name", 20)) << client.output();
  // Two lines go out before any reply is awaited; the next expected prompt is still the
  // new-character (y/n).
  client.send("_tavik 1.100 test\r\n");
  client.send("Walker\r\n");
  ASSERT_TRUE(client.wait_for_output("(y/n)", 10)) << client.output();
  client.send("y\r\n");
  ASSERT_TRUE(client.wait_for_output("Choose a password", 10)) << client.output();
  // The search starts at the prompt text, so only negotiation sent after the prompt began counts.
  std::string out = client.output();
  // IAC DONT ECHO after the prompt text began: the client hides what follows.
  EXPECT_NE(out.find("\xff\xfe\x01", out.find("Choose a password")), std::string::npos);
  client.send("walker-pass\r\n");
  ASSERT_TRUE(client.wait_for_output("again", 10));
  client.send("walker-pass\r\n");
  ASSERT_TRUE(client.wait_for_output("Town Square", 10)) << client.output();
  out = client.output();
  // The first hiding sequence anywhere in the output; the showing sequence must come after it, so
  // echo is turned back on only after it was hidden.
  size_t hidden = out.find("\xff\xfe\x01");
  ASSERT_NE(hidden, std::string::npos);
  EXPECT_NE(out.find("\xff\xfd\x01", hidden), std::string::npos) << "IAC DO ECHO shows the typing again";
  EXPECT_EQ(out.find("walker-pass"), std::string::npos) << "the server never echoes a password";
  EXPECT_NE(out.find("\x1b["), std::string::npos);
  EXPECT_EQ(out.find(";smap;"), std::string::npos) << "no in-band tags on the text port";
  EXPECT_NE(out.find("\r\n"), std::string::npos);

  // Moving and quitting show that the plain-text session keeps working past character creation.
  client.send("north\r\n");
  EXPECT_TRUE(client.wait_for_output("North Field", 10));
  client.send("quit\r\n");
  EXPECT_TRUE(client.wait_for_output("Farewell", 10));
  // The server log must record the end of the session with the character's name, and must never
  // contain the password.
  EXPECT_TRUE(server.wait_for_log("closing, reason 'session ended', character 'Walker'", 10)) << server.log();
  EXPECT_EQ(server.log().find("walker-pass"), std::string::npos);
}

// A character created in the first session must exist for later connections: a wrong password is
// refused, and the right one reaches the starting room.
TEST(TextPortTest, AReturningPlayerNeedsTheRightPassword) {
  demo_server_process server;
  ASSERT_TRUE(server.start());
  {
    s_client_child first;
    ASSERT_TRUE(first.start(server.text_port));
    ASSERT_TRUE(first.wait_for_output("By what name", 20));
    first.send("Keeper\r\n");
    ASSERT_TRUE(first.wait_for_output("(y/n)", 10));
    // The confirmation and the first password go in one send, so the server must split them into
    // two lines itself.
    first.send("y\r\nkeeper-pass\r\n");
    ASSERT_TRUE(first.wait_for_output("again", 10));
    first.send("keeper-pass\r\n");
    ASSERT_TRUE(first.wait_for_output("Town Square", 10));
    first.send("quit\r\n");
    ASSERT_TRUE(first.wait_for_output("Farewell", 10));
  }
  struct attempt {
    const char* password;
    const char* expect;
  };
  // The wrong password is tried first, and each attempt uses a fresh connection.
  const attempt cases[] = {{"wrong-pass", "Wrong password"}, {"keeper-pass", "Town Square"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    s_client_child again;
    ASSERT_TRUE(again.start(server.text_port));
    ASSERT_TRUE(again.wait_for_output("By what name", 20));
    again.send("Keeper\r\n");
    // "assword" matches both "Password" and "password".
    ASSERT_TRUE(again.wait_for_output("assword", 10)) << again.output();
    again.send(std::string(c.password) + "\r\n");
    EXPECT_TRUE(again.wait_for_output(c.expect, 10)) << again.output();
  }
}

}  // namespace
