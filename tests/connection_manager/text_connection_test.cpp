// The TLS text connection ("sconnect") against openssl s_server on 127.0.0.1: the version line,
// commands, received text with telnet commands, and the keepalive bytes every 31 seconds.
#include "client/connection/ssl_socket.h"
#include "tests/connection_manager/connection_fixture.h"

namespace {

class TextConnection : public ConnectionFixture {
 protected:
  void SetUp() override {
    ConnectionFixture::SetUp();
    const test_pki& pki = shared_test_pki();
    ASSERT_TRUE(server.start(pki.server_pem, pki.server_key, {"-quiet"}));
    launch.text_port = server.port;
  }
  bool server_got(const std::string& text) { return server.output().find(text) != std::string::npos; }
  s_server_process server;
};

TEST_F(TextConnection, SendsTheVersionLineThenCommandsAndShowsTheServersText) {
  connection->connect_text_server(0);
  EXPECT_EQ(display.written, "\n\nConnecting to server...\n");
  ASSERT_TRUE(run([&] { return server_got("_tavik 0123456789abcdef0123456789abcdef 1.100-w32-rc5\n"); }));
  EXPECT_TRUE(connection->is_connected());
  EXPECT_TRUE(journal_has("input.select_history(connected)"));

  connection->send("look");
  ASSERT_TRUE(run([&] { return server_got("look\n"); }));

  // Tags are not recognised on this connection; telnet commands are removed, and IAC DONT ECHO
  // hides what is typed.
  server.write_stdin("Welcome;sfoo;bar;efoo;\xff\xfe\x01 back\n");
  ASSERT_TRUE(run([&] { return contains("back\n"); }));
  EXPECT_EQ(display.written.substr(display.written.find("Welcome")), "Welcome;sfoo;bar;efoo; back\n");
  EXPECT_TRUE(journal_has("input.hide_input"));
}

TEST_F(TextConnection, KeepaliveBytesGoOutEvery31Seconds) {
  connection->connect_text_server(0);
  ASSERT_TRUE(run([&] { return server_got("_tavik "); }));
  ssl_socket* socket = connection->manager().current_text_socket();
  size_t before = server.output().size();
  // The seconds are driven by hand, and only write passes run, so no real second interferes.
  auto server_output_after_writes = [&] {
    write_sockets();
    for (int wait = 0; wait < 20; ++wait) {
      sleep_ms(10);
      write_sockets();
    }
    return server.output();
  };
  socket->restart_keepalive_interval();
  for (int second = 0; second < 30; ++second) socket->tick_second();
  EXPECT_EQ(server_output_after_writes().size(), before);
  socket->tick_second();
  std::string output;
  for (int wait = 0; wait < 100 && output.size() < before + 3; ++wait) output = server_output_after_writes();
  EXPECT_EQ(output.substr(before), "\xff\xfd\x3f");
}

TEST_F(TextConnection, ServerClosingShowsTheDisconnectedBlock) {
  connection->connect_text_server(0);
  ASSERT_TRUE(run([&] { return server_got("_tavik "); }));
  display.written.clear();
  server.stop();
  ASSERT_TRUE(run([&] { return connection->manager().current_text_socket() == nullptr; }));
  EXPECT_EQ(display.written, disconnected_block("Connection to server closed.\n"));
}

TEST_F(TextConnection, AFullReceiveBufferWaitsForTheNextInputPass) {
  connection->connect_text_server(0);
  ASSERT_TRUE(run([&] { return server_got("_tavik "); }));
  std::string big(20000, 'x');
  big += "\n";
  server.write_stdin(big);
  ASSERT_TRUE(run([&] { return display.written.find(big) != std::string::npos; }));
  EXPECT_LE(connection->manager().current_text_socket()->receive_count(), ssl_socket::receive_buffer_size);
}

}  // namespace
