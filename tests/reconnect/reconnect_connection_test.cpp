// The main window connection's automatic reconnect against a server-role RPC peer on 127.0.0.1:
// a drop while playing is announced and tried again once the shell's timers reach the deadline;
// a close at the login prompt, a disconnect the player asked for and a server that fails its
// verification are not. The session log keeps each connection's shown text in a file of its own.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/config/config_directory.h"
#include "core/timers.h"
#include "tests/connection_manager/connection_fixture.h"

namespace {

class Reconnect : public ConnectionFixture {
 protected:
  void SetUp() override {
    ConnectionFixture::SetUp();
    system.set_auto_reconnect(1);
  }
  // The loop with the shell's timers ticking, as the main timer runs them.
  bool run_with_timers(const std::function<bool()>& done, double timeout_s = 30) {
    return run([&] {
      timers_run(20);
      return done();
    }, timeout_s);
  }
  void play_then_lose_the_server() {
    connect_to_peer();
    ASSERT_TRUE(run([&] { return authenticated(); }));
    window.state = play_state_number(play_state::playing);
    display.written.clear();
    peer->current()->close_delayed("server restart");
    ASSERT_TRUE(run([&] { return client_socket() == nullptr; }));
  }
  size_t connections_seen() { return peer ? peer->records().size() : 0; }
};

TEST_F(Reconnect, ADropWhilePlayingIsTriedAgainAndReachesTheServer) {
  play_then_lose_the_server();
  EXPECT_TRUE(contains(disconnected_block("Connection to server closed.\n")));
  EXPECT_TRUE(contains("Reconnecting in 2 seconds..."));
  EXPECT_TRUE(connection->reconnect_pending());
  ASSERT_TRUE(run_with_timers([&] { return connections_seen() == 2 && !server()->versions.empty(); }));
  // The wait counted down in the title bar and the plain title came back for the attempt.
  auto titled = [&](const std::string& title) {
    return std::find(journal.begin(), journal.end(), "window.set_title(" + title + ")") != journal.end();
  };
  EXPECT_TRUE(titled("Brindlemark - Reconnecting in 1 s"));
  EXPECT_TRUE(titled("Brindlemark"));
  EXPECT_TRUE(contains("Reconnecting to server (attempt 1)...\n"));
  EXPECT_TRUE(contains("Reconnected.\n"));
  EXPECT_FALSE(connection->reconnect_pending());
  EXPECT_FALSE(contains("Unable to connect to remote server.")) << "an automatic attempt stays quiet";
}

TEST_F(Reconnect, FailedAttemptsWaitLongerEachTime) {
  play_then_lose_the_server();
  // Nothing listens any more: the attempt fails and the next wait is longer.
  peer.reset();
  launch.rpc_port = unused_loopback_port();
  ASSERT_TRUE(run_with_timers([&] { return contains("Reconnecting in 4 seconds..."); }, 10));
  EXPECT_TRUE(contains("Reconnecting to server (attempt 1)...\n"));
  EXPECT_FALSE(contains("Unable to connect to remote server."));
  // The disconnected block was shown once, at the drop.
  std::string block = disconnected_block("Connection to server closed.\n");
  EXPECT_EQ(display.written.find(block), display.written.rfind(block));
  // Escape (or the menu switch) stops the wait.
  EXPECT_TRUE(connection->cancel_reconnect());
  EXPECT_TRUE(contains("Automatic reconnect cancelled."));
  EXPECT_FALSE(connection->reconnect_pending());
  EXPECT_FALSE(connection->cancel_reconnect());
}

TEST_F(Reconnect, NoRetryForACloseAtTheLoginPromptOrAskedForOrSwitchedOff) {
  struct {
    const char* name;
    int play_state;
    bool by_user;
    int setting;
  } cases[] = {
      {"closed before the player was in the game", 0, false, 1},
      {"the server logged the character off", play_state_number(play_state::logging_off), false, 1},
      {"//disconnect while playing", play_state_number(play_state::playing), true, 1},
      {"auto_reconnect 0", play_state_number(play_state::playing), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    system.set_auto_reconnect(c.setting);
    connect_to_peer();
    ASSERT_TRUE(run([&] { return authenticated(); }));
    window.state = c.play_state;
    display.written.clear();
    if (c.by_user) {
      connection->disconnect_by_user("Disconnecting.");
    } else {
      peer->current()->close_delayed("closing");
    }
    ASSERT_TRUE(run([&] { return client_socket() == nullptr && contains("To log in again"); }));
    EXPECT_FALSE(contains("Reconnecting"));
    EXPECT_FALSE(connection->reconnect_pending());
    drain_registry();
  }
}

TEST_F(Reconnect, DisconnectDuringTheWaitCancelsIt) {
  play_then_lose_the_server();
  ASSERT_TRUE(connection->reconnect_pending());
  connection->disconnect_by_user("Disconnecting.");
  EXPECT_TRUE(contains(disconnected_block("Disconnecting.")));
  EXPECT_TRUE(contains("Automatic reconnect cancelled."));
  EXPECT_FALSE(connection->reconnect_pending());
  // Well past the first wait, no second connection has come.
  int64_t until = now_ms() + 2500;
  run_with_timers([&] { return now_ms() >= until; }, 5);
  EXPECT_EQ(connections_seen(), 1u);
}

TEST_F(Reconnect, ATypedConnectDuringTheWaitConnectsAtOnceInsteadOfTheTimer) {
  play_then_lose_the_server();
  connection->connect_rpc_server(0);
  EXPECT_FALSE(connection->reconnect_pending());
  ASSERT_TRUE(run_with_timers([&] { return connections_seen() == 2 && !server()->versions.empty(); }));
  EXPECT_TRUE(contains("Connecting to server...\n"));
  EXPECT_FALSE(contains("Reconnecting to server (attempt"));
  // The player's connect is not one of the series: when it is closed at the login prompt,
  // nothing is tried again.
  display.written.clear();
  peer->current()->close_delayed("login timeout");
  ASSERT_TRUE(run_with_timers([&] { return client_socket() == nullptr; }));
  EXPECT_FALSE(contains("Reconnecting"));
}

TEST_F(Reconnect, AServerThatFailsItsVerificationEndsTheSeries) {
  play_then_lose_the_server();
  // The server comes back with a key no root of ours endorsed.
  auto rogue = std::make_unique<rpc_test_peer>(&test_keys().rogue_server, &test_keys().root_public);
  launch.rpc_port = rogue->port();
  peer = std::move(rogue);
  ASSERT_TRUE(run_with_timers([&] { return contains("Automatic reconnect stopped"); }, 10));
  EXPECT_TRUE(contains("Automatic reconnect stopped: the server failed its verification."));
  EXPECT_FALSE(connection->reconnect_pending());
}

class SessionLogConnection : public Reconnect {
 protected:
  void SetUp() override {
    Reconnect::SetUp();
    char pattern[] = "/tmp/session_log_connectionXXXXXX";
    root_ = mkdtemp(pattern);
    setenv("APPDATA", root_.c_str(), 1);
    // As the connection part installs it: the main output is reached through the log.
    connection->set_main_output_window(&display);
    router.widgets.main_output = &connection->logged_main_output();
  }
  void TearDown() override {
    Reconnect::TearDown();
    std::filesystem::remove_all(root_);
  }
  std::vector<std::string> log_texts() {
    std::vector<std::string> texts;
    std::filesystem::path folder = root_ + "/Brindlemark/logs";
    if (!std::filesystem::exists(folder)) return texts;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      texts.push_back(text.str());
    }
    return texts;
  }
  void one_session(const std::string& said) {
    connect_to_peer();
    ASSERT_TRUE(run([&] { return authenticated(); }));
    peer->send_text("\x1b[1m\x1b[33m" + said + "\x1b[0m\n");
    ASSERT_TRUE(run([&] { return contains(said); }));
    peer->current()->close_delayed("closing");
    ASSERT_TRUE(run([&] { return client_socket() == nullptr; }));
    drain_registry();
  }
  std::string root_;
};

TEST_F(SessionLogConnection, EachConnectionGetsItsOwnFileOfPlainShownText) {
  const std::string directory = krel_client_set_up_config_directory("Brindlemark");
  ASSERT_FALSE(directory.empty());
  system.set_config_directory(directory);
  system.set_session_log(1);
  one_session("First visit");
  one_session("Second visit");
  std::vector<std::string> texts = log_texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("First visit\n"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("Connection to server closed."), std::string::npos) << texts[0];
  EXPECT_EQ(texts[0].find("Second visit"), std::string::npos);
  EXPECT_NE(texts[1].find("Second visit\n"), std::string::npos) << texts[1];
  for (const auto& text : texts) EXPECT_EQ(text.find('\x1b'), std::string::npos);

  // Switched off, the next connection leaves no file.
  system.set_session_log(0);
  connection->session_log_setting_changed();
  one_session("Unrecorded visit");
  EXPECT_EQ(log_texts().size(), 2u);
}

TEST_F(SessionLogConnection, ALogThatCannotBeMadeIsToldToThePlayer) {
  // No configuration folder was set up: there is nowhere to write.
  system.set_session_log(1);
  one_session("Visit");
  EXPECT_TRUE(contains("The session log could not be created"));
  EXPECT_TRUE(log_texts().empty());
}

}  // namespace
