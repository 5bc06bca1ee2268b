// A new player over RPC: authentication, character creation, walking, a fight, the side data
// every widget of the client needs, and the lines the client sends on its own.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/clock.h"
#include "net/tls_context.h"
#include "tests/net/net_test_support.h"
#include "tests/server_integration/demo_server_process.h"
#include "tests/server_integration/scripted_rpc_client.h"

namespace {

// Waits for a server log line while our own loop keeps running (our packets still go out).
bool log_shows(demo_server_process& server, const std::string& text, double timeout_s = 10) {
  return run_loop_until([&] { return server.log().find(text) != std::string::npos; }, timeout_s, 10);
}

class RpcPlayTest : public ::testing::Test {
 protected:
  // The client context the test's connections are made with.
  tls_client_context tls;
  void SetUp() override {
    ASSERT_TRUE(shared_demo_tls_material().ok);
    ASSERT_TRUE(tls.ok());
    ASSERT_EQ(tls.set_ca_file(shared_demo_tls_material().ca_pem().c_str()), 1);
    ASSERT_TRUE(server.start());
  }
  void TearDown() override { drain_registry(); }

  demo_server_process server;
};

TEST_F(RpcPlayTest, NewCharacterWalksFightsAndSeesEveryWidgetsData) {
  rpc_client_record r;
  login_timings timings;
  scripted_rpc_client* client = connect_new_character(r, server.rpc_port, tls.get(), "Tester", "hunter22", &timings);
  ASSERT_NE(client, nullptr) << r.failure << " / " << r.text;
  std::printf("[ TIMING   ] loopback: connect -> authenticated %.1f ms, last password line -> first room %.1f ms\n",
              timings.connect_to_authenticated_ms, timings.password_to_room_ms);
  RecordProperty("connect_to_authenticated_ms", std::to_string(timings.connect_to_authenticated_ms));
  RecordProperty("password_to_first_room_ms", std::to_string(timings.password_to_room_ms));

  // Hidden input while the password was typed, shown again afterwards.
  size_t hide = r.text.find("\xff\xfe\x01");
  ASSERT_NE(hide, std::string::npos);
  EXPECT_NE(r.text.find("\xff\xfd\x01", hide), std::string::npos);
  EXPECT_TRUE(r.has("kvp", "newcreate")) << "the new-character event";

  // What entering the world sends, widget by widget.
  ASSERT_TRUE(wait_for_packet_since(r, 0, "skystate", ""));
  EXPECT_GE(r.count("hpbar"), 1);
  EXPECT_GE(r.count("room_terrain_metadata"), 1);
  EXPECT_GE(r.count("popup_window_create"), 1);
  EXPECT_GE(r.count("iconbar"), 1);
  EXPECT_TRUE(r.has("kvp", "dirs="));
  EXPECT_TRUE(r.has("kvp", "areaname="));
  EXPECT_NE(r.text.find(";sgroup;"), std::string::npos);
  EXPECT_NE(r.text.find(";sb1"), std::string::npos) << "hint buttons";
  EXPECT_NE(r.text.find(";sbf1;"), std::string::npos) << "function-key buttons";
  EXPECT_NE(r.text.find("\x1b["), std::string::npos) << "ANSI colours";

  // Walking: a new map and exit mask; a wall: walkfail.
  size_t mark = r.packets.size();
  client->send_line("north");
  ASSERT_TRUE(wait_for_text_since(r, mark, ";smap;"));
  EXPECT_TRUE(wait_for_packet_since(r, mark, "kvp", "dirs="));
  EXPECT_TRUE(r.has_since(mark, "text_block", "North Field"));
  mark = r.packets.size();
  client->send_line("north");
  EXPECT_TRUE(wait_for_packet_since(r, mark, "kvp", "walkfail="));

  // A popup, once the client has opened it, filled by a diversion; the player's own channel line.
  mark = r.packets.size();
  client->send_line("tvkwindow open Score");
  client->send_line("score");
  EXPECT_TRUE(wait_for_text_since(r, mark, ";sdivert;"));
  mark = r.packets.size();
  client->send_line("gossip hello world");
  EXPECT_TRUE(wait_for_packet_since(r, mark, "channelsend", "hello world"));

  // The lines the client sends on its own.
  mark = r.packets.size();
  client->send_line("version -server");
  EXPECT_TRUE(wait_for_text_since(r, mark, "1.0"));
  client->send_line("tvkstatus 1011000110100000001 12  3  0");
  EXPECT_TRUE(log_shows(server, "status report: tvkstatus 1011000110100000001 12  3  0")) << server.log();
  EXPECT_TRUE(log_shows(server, "client version 'brindlemark-test 1.0'"));

  // To the cellar and the rat.
  for (const char* step : {"south", "open south", "south", "down"}) client->send_line(step);
  ASSERT_TRUE(wait_for_text_since(r, mark, "Inn Cellar"));
  mark = r.packets.size();
  client->send_line("kill rat");
  ASSERT_TRUE(wait_for_packet_since(r, mark, "enemyhp", "rat"));
  EXPECT_TRUE(wait_for_packet_since(r, mark, "kvp", "combat"));
  EXPECT_TRUE(wait_for_packet_since(r, mark, "sound", "combat/start"));
  // The fight runs on the server's once-a-second rounds until one side falls.
  ASSERT_TRUE(wait_for_packet_since(r, mark, "kvp", "ncombat", 90));
  EXPECT_TRUE(r.has_since(mark, "hpbar", ""));
  EXPECT_TRUE(r.has_since(mark, "enemyhp", ""));

  // recall from anywhere, then a clean quit that the server ends.
  mark = r.packets.size();
  client->send_line("recall");
  EXPECT_TRUE(wait_for_text_since(r, mark, "Town Square"));
  client->send_line("quit");
  ASSERT_TRUE(run_loop_until([&] { return r.destroyed; }, 20));
  EXPECT_NE(r.text.find("Farewell"), std::string::npos);
  EXPECT_TRUE(log_shows(server, "character 'Tester'"));
  EXPECT_EQ(server.log().find("hunter22"), std::string::npos) << "a password reached the log";
}

TEST_F(RpcPlayTest, AClientWithoutAnEndorsedKeyIsRefusedBeforeAnyGameText) {
  static krk rogue;  // a key set of its own, not endorsed by the root the server trusts
  if (rogue.empty()) {
    ASSERT_EQ(rogue.generate(2048, "rogue", "rogue-id"), 1);
  }
  rpc_client_record r;
  update_loop_clock();
  new scripted_rpc_client(&r, server.rpc_port, tls.get(), &rogue);
  ASSERT_TRUE(run_loop_until([&] { return r.destroyed; }, 20));
  EXPECT_FALSE(r.authenticated);
  EXPECT_TRUE(r.closed);
  EXPECT_EQ(r.count("text_block"), 0);
  EXPECT_TRUE(log_shows(server, "closing, reason")) << server.log();
}

TEST_F(RpcPlayTest, TheServerAnswersKeepalivePingsAndKeepsAnIdlePlayer) {
  rpc_client_record r;
  scripted_rpc_client* client = connect_new_character(r, server.rpc_port, tls.get(), "Idler", "idler-pass");
  ASSERT_NE(client, nullptr);
  // Our first ping leaves about thirty seconds after the connection; the server has 15 to answer.
  ASSERT_TRUE(run_loop_until([&] { return r.keepalive_results > 0 || r.closed; }, 50, 10));
  EXPECT_EQ(r.keepalive_failures, 0);
  EXPECT_FALSE(r.closed) << r.close_reason;
  size_t mark = r.packets.size();
  client->send_line("look");
  EXPECT_TRUE(wait_for_text_since(r, mark, ";smap;"));
}

TEST_F(RpcPlayTest, PlayersOnBothPortsShareOneWorld) {
  rpc_client_record r;
  scripted_rpc_client* rpc_player = connect_new_character(r, server.rpc_port, tls.get(), "Aria", "aria-pass");
  ASSERT_NE(rpc_player, nullptr);
  s_client_child text_player;
  ASSERT_TRUE(text_player.start(server.text_port));
  auto text_shows = [&](const std::string& what) {
    return run_loop_until([&] { return text_player.output().find(what) != std::string::npos; }, 20, 10);
  };
  ASSERT_TRUE(text_shows("By what name"));
  text_player.send("Bram\r\ny\r\n");
  ASSERT_TRUE(text_shows("Choose a password"));
  text_player.send("bram-pass\r\n");
  ASSERT_TRUE(text_shows("again"));
  text_player.send("bram-pass\r\n");
  ASSERT_TRUE(text_shows("Town Square"));

  rpc_player->send_line("say hello from the rpc side");
  EXPECT_TRUE(text_shows("Aria says, 'hello from the rpc side'"));
  size_t mark = r.packets.size();
  text_player.send("say and hello from the text side\r\n");
  EXPECT_TRUE(wait_for_text_since(r, mark, "Bram says, 'and hello from the text side'"));
  mark = r.packets.size();
  text_player.send("gossip anyone about?\r\n");
  EXPECT_TRUE(wait_for_packet_since(r, mark, "channelsend", "anyone about?"));
  text_player.send("who\r\n");
  EXPECT_TRUE(text_shows("2 players."));
}

}  // namespace
