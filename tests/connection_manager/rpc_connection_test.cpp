// The client's RPC connection end to end against a server-role peer on 127.0.0.1: the start-up
// text, authentication and the version announcement, commands, the status report after login,
// failures the user is told about, closing, the keepalive rules and the latency report.
#include <unistd.h>

#include "tests/connection_manager/connection_fixture.h"

namespace {

using RpcConnection = ConnectionFixture;

TEST_F(RpcConnection, ConnectsAnnouncesItselfAndCarriesCommandsBothWays) {
  temp_dir folder;
  // The test runs from a fresh temporary folder and goes back to "/" at its end, before `folder`
  // goes out of scope.
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  connect_to_peer();
  EXPECT_TRUE(journal_has("hint.reset_all"));
  EXPECT_EQ(display.written, "\n\nConnecting to server...\n");
  // The version list is checked only after authentication completes, because the announcement is
  // part of the handshake the peer records.
  ASSERT_TRUE(run([&] { return authenticated(); }));

  // Exactly one announcement arrives, as one entry holding all three space-separated fields.
  EXPECT_EQ(server()->versions, (std::vector<std::string>{"1.100-w32-rc5 0123456789abcdef0123456789abcdef tavik"}));
  EXPECT_TRUE(journal_has("input.select_history(connected)"));
  EXPECT_TRUE(connection->is_connected());

  connection->send("look");
  peer->send_text("You are standing in a field.\n");
  // Both directions are awaited together: the server must have received one line, and the peer's
  // text must have reached the client display.
  ASSERT_TRUE(run([&] { return server()->lines.size() == 1 && contains("standing in a field"); }));
  // The command goes out with a newline added.
  EXPECT_EQ(server()->lines[0], "look\n");

  // The login event makes the client a player; the layout it asks for brings the status report.
  peer->send_kv("login", "Tester", 0);
  // The status report is the second line the server receives, after the "look" command.
  ASSERT_TRUE(run([&] { return server()->lines.size() == 2; }));
  // After the login event, the window state reads 2.
  EXPECT_EQ(window.state, 2);
  // `rfind` starting at position 0 matches only at the start, so this is a prefix test for
  // "tvkstatus ".
  EXPECT_EQ(server()->lines[1].rfind("tvkstatus ", 0), 0u) << server()->lines[1];
  EXPECT_EQ(server()->lines[1].back(), '\n');
  ASSERT_EQ(chdir("/"), 0);
}

// Both failure kinds must leave the same visible trace. The display and journal are cleared at the
// top of each round, so the second case is not judged on the first case's output.
TEST_F(RpcConnection, FailuresShowTheFailureLinesThenTheDisconnectedBlock) {
  struct failure_case {
    const char* name;
    bool rogue_server;  // else nothing listens on the port
  };
  for (const failure_case& c : {failure_case{"server endorsed by another root", true},
                                failure_case{"connection refused", false}}) {
    SCOPED_TRACE(c.name);
    display.written.clear();
    journal.clear();
    if (c.rogue_server) {
      connect_to_peer(&test_keys().rogue_server);
    } else {
      // Dropping the peer and pointing `rpc_port` at an unused loopback port makes the connect
      // attempt meet a refusal.
      peer.reset();
      launch.rpc_port = unused_loopback_port();
      connection->connect_rpc_server(0);
    }
    // "To log in again" is part of the disconnected block, so its appearance marks the end of the
    // failure handling.
    ASSERT_TRUE(run([&] { return contains("To log in again"); }));
    EXPECT_EQ(display.written, "\n\nConnecting to server...\nUnable to connect to remote server.\n"
                               "Please check your network connection.\n" +
                                   disconnected_block("Connection to server closed.\n"));
    EXPECT_EQ(client_socket(), nullptr);
    EXPECT_FALSE(connection->is_connected());
    EXPECT_TRUE(journal_has("input.select_history(disconnected)"));
    EXPECT_TRUE(journal_has("window.set_title(Brindlemark)"));
    EXPECT_TRUE(journal_has("popups.destroy_all"));
    EXPECT_TRUE(journal_has("hint.show_disconnected_hints"));
    if (c.rogue_server) {
      // With a server endorsed by another root, the failure comes before any version announcement
      // reaches the server.
      EXPECT_TRUE(server()->versions.empty());
    }
    drain_registry();
  }
}

// While one connect is under way, both a second RPC start and an SSL start are refused with a log
// line. The first connection still authenticates.
TEST_F(RpcConnection, ASecondStartIsRefusedWhileTheFirstGoesOn) {
  log_capture log;
  connect_to_peer();
  connection->connect_rpc_server(0);
  EXPECT_NE(log.text().find("Error in start_rpc_connect(), connection already in progress?"), std::string::npos);
  // The refused RPC start also prints the disconnected block, carrying the address lookup message.
  EXPECT_TRUE(contains(disconnected_block("Unable to look up address for game server.")));
  EXPECT_EQ(connection->manager().start_ordinary_ssl_connect("127.0.0.1", 1), 0);
  EXPECT_NE(log.text().find("Error in start_ordinary_ssl_connect(), connection already in progress?"),
            std::string::npos);
  ASSERT_TRUE(run([&] { return authenticated(); }));
  // The peer holds a single record, so neither refused start reached it.
  EXPECT_EQ(peer->records().size(), 1u);
}

TEST_F(RpcConnection, DisconnectClosesWhenConnectedAndOnlyShowsTheBlockWhenNot) {
  // With no connection, this only prints the block with the given message.
  connection->disconnect_with_message("Disconnecting.");
  EXPECT_EQ(display.written, disconnected_block("Disconnecting."));

  connect_to_peer();
  ASSERT_TRUE(run([&] { return authenticated(); }));
  display.written.clear();
  connection->manager().close_connection();
  // `close_connection` prints the block and removes the client socket at once, not later.
  EXPECT_EQ(display.written, disconnected_block("Connection to server closed.\n"));
  EXPECT_EQ(client_socket(), nullptr);
  ASSERT_TRUE(run([&] { return server()->destroyed; }));
  // The socket drained and went without telling the user a second time.
  EXPECT_EQ(display.written, disconnected_block("Connection to server closed.\n"));
}

TEST_F(RpcConnection, ServerClosingShowsTheDisconnectedBlock) {
  connect_to_peer();
  ASSERT_TRUE(run([&] { return authenticated(); }));
  display.written.clear();
  peer->current()->close_delayed("server shutdown");
  ASSERT_TRUE(run([&] { return client_socket() == nullptr; }));
  EXPECT_EQ(display.written, disconnected_block("Connection to server closed.\n"));
  // After the server closes, the window state is back to 0.
  EXPECT_EQ(window.state, 0);
}

// A success resets the failure run. "ffsffsff" has six failures but never three in a row, so it
// gives six warnings and stays open. In "fff" the third failure closes the connection with no
// third warning.
TEST_F(RpcConnection, KeepaliveToleratesTwoFailuresInARowAndClosesAtTheThird) {
  const std::string warning = "\n\nWarning - network lag, unable contact server.  Retrying.\n";
  struct keepalive_case {
    const char* outcomes;  // f failure, s success
    int warnings;
    bool closed;
  };
  const keepalive_case cases[] = {
      {"ff", 2, false},
      {"fff", 2, true},
      {"ffsffsff", 6, false},
  };
  for (const keepalive_case& c : cases) {
    SCOPED_TRACE(c.outcomes);
    connect_to_peer();
    ASSERT_TRUE(run([&] { return authenticated(); }));
    display.written.clear();
    rpc_socket* socket = client_socket();
    // Each outcome character is fed straight to the socket's keepalive handler, with true meaning
    // failure.
    for (const char* o = c.outcomes; *o; ++o) socket->keepalive_result(*o == 'f', 4, 5, 6, 7);
    std::string expected;
    for (int i = 0; i < c.warnings; ++i) expected += warning;
    if (c.closed) expected += disconnected_block("Network connection timed out.");
    EXPECT_EQ(display.written, expected);
    EXPECT_EQ(client_socket() == nullptr, c.closed);
    // A connection still open is closed by hand, so the next case's `connect_to_peer` starts from
    // nothing.
    if (!c.closed) connection->manager().close_connection();
    drain_registry();
  }
}

TEST_F(RpcConnection, SilentServerTimesOutAfterTwoWarnings) {
  connect_to_peer();
  ASSERT_TRUE(run([&] { return authenticated(); }));
  display.written.clear();
  peer->current()->silent = true;
  // The per-second duty by hand: the first ping after 30 s, each one timing out after 15 s.
  for (int second = 0; second < 200 && client_socket(); ++second) {
    tick_sockets();
    // `run` with a condition that is already true gives the loop a turn after each simulated
    // second.
    run([] { return true; });
  }
  EXPECT_EQ(client_socket(), nullptr);
  const std::string warning = "\n\nWarning - network lag, unable contact server.  Retrying.\n";
  EXPECT_EQ(display.written, warning + warning + disconnected_block("Network connection timed out."));
}

// A static counter starting at 1,000,000 grows by 7 on each call, returning 1,000,007, then
// 1,000,014, and so on.
int64_t stepping_clock() {
  static int64_t now = 1000000;
  return now += 7;
}

TEST_F(RpcConnection, LagReportAndStatusBarPingFollowThePings) {
  // Three states are checked in turn: not connected, connected with no data yet, and after the
  // first ping.
  connection->show_lag();
  EXPECT_EQ(display.written, "\nSorry, you're not connected to any server.\n");

  connect_to_peer();
  ASSERT_TRUE(run([&] { return authenticated(); }));
  display.written.clear();
  connection->show_lag();
  EXPECT_EQ(display.written, "\nSorry, connection latency data not yet available.\n");

  // Every clock reading moves 7 ms on, so the round trip is never 0.
  client_socket()->interface.set_clock(&stepping_clock);
  // 31 ticks pass the 30 seconds that come before the first ping.
  for (int second = 0; second < 31; ++second) tick_sockets();
  ASSERT_TRUE(run([&] { return journal_has("status_bar.set_ping"); }));
  EXPECT_GT(widgets.status_bar.last_ping, 0);
  display.written.clear();
  connection->show_lag();
  int observed, observed_average, peer_latency, peer_average;
  // `get_latency` returns 1 once data exists. The report prints its four values in seven-wide
  // fields, and the observed value is what the status bar shows.
  ASSERT_EQ(connection->manager().get_latency(&observed, &observed_average, &peer_latency, &peer_average), 1);
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "\nObserved latency: %7d ms     Recent average: %7d ms\n"
                "Peer latency:     %7d ms     Recent average: %7d ms\n",
                observed, observed_average, peer_latency, peer_average);
  EXPECT_EQ(display.written, expected);
  EXPECT_EQ(observed, widgets.status_bar.last_ping);
}

TEST_F(RpcConnection, AnUnauthenticatedClientKeyFailsTheConnection) {
  krk no_key;
  // An empty `krk` stands in the client key slot. The connection then fails with the same line,
  // and the server, if one was made, never gets a version.
  connection->manager().set_keys(&no_key, &test_keys().root_public);
  connect_to_peer();
  ASSERT_TRUE(run([&] { return contains("To log in again"); }));
  EXPECT_TRUE(contains("Unable to connect to remote server.\n"));
  EXPECT_TRUE(server() == nullptr || server()->versions.empty());
}

}  // namespace
