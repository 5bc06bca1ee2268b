// The demo server keeps the client's button panels and popups busy the way a real server would.
#include <gtest/gtest.h>

#include <memory>

#include "server/game_engine.h"
#include "server/game_session.h"
#include "tests/server/recording_output.h"

using namespace world;

namespace {

// Each test gets a fresh engine with a fixed random seed and a low hash iteration count, opens an
// rpc-style session that writes into out, and creates a character.
class PanelSession : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<game_engine>();
    engine_config config;
    config.world_path = BRINDLEMARK_WORLD_FILE;
    config.data_dir = dir.path;
    config.hash_iterations = 1000;
    config.random_seed = 42;
    std::string error;
    ASSERT_EQ(engine->start(config, error), 1) << error;
    session = engine->open_session(out, output_style::rpc);
    // Answers name, confirmation, password and repeat in that order, so every test starts logged
    // in with the creation output still in out.
    for (const char* line : {"Panelist", "y", "panels99", "panels99"}) send(line);
  }
  // receive is given the line with a line feed appended, as typed input would arrive.
  void send(const std::string& line) { session->receive(line + "\n"); }

  // Members are destroyed in reverse order, so the session goes before out and the engine, and the
  // scratch directory goes last.
  scratch_dir dir;
  std::unique_ptr<game_engine> engine;
  recording_output out;
  std::unique_ptr<game_session> session;
};

TEST_F(PanelSession, LoginDefinesThePopupsAndTurnsTheFunctionKeysOn) {
  EXPECT_TRUE(out.has("popup_window_create:Journal|Adventurer's Journal|60x12||nowrap menuonly"));
  EXPECT_TRUE(out.has("popup_window_create:Who|"));
  EXPECT_TRUE(out.has("kv:config=fkey_buttons enable"));
  for (const char* tag : {";sbf1;Look;ebf1;", ";sbf3;Attack;ebf3;", ";sbf6;Rest;ebf6;", ";sbf8;Help;ebf8;"})
    EXPECT_TRUE(out.text_has(tag)) << tag;
  EXPECT_TRUE(out.text_has(";sbf4;;ebf4;"));  // nothing to flee from yet: the key is cleared
}

TEST_F(PanelSession, FunctionKeysAndHintsFollowTheRoomAndTheFight) {
  // The door must be opened before moving south; "down" then leads to the room where the rat is.
  send("open south");
  send("south");
  // Clearing before each step limits the checks to what that one command produced.
  out.clear();
  send("down");
  EXPECT_TRUE(out.text_has(";sbf3;Attack rat;ebf3;"));
  EXPECT_TRUE(out.has("kv:config=hint_buttons flash"));  // the Attack hint is new here
  out.clear();
  send("f03");  // F3 attacks what is there
  EXPECT_TRUE(out.has("kv:combat=#0"));
  EXPECT_TRUE(out.text_has(";sbf3;Fighting rat;ebf3;"));
  EXPECT_TRUE(out.text_has(";sbf4;Flee;ebf4;"));
  out.clear();
  send("f04");
  EXPECT_TRUE(out.has("kv:ncombat=#0"));
  EXPECT_TRUE(out.text_has(";sbf4;;ebf4;"));  // the label goes again
  out.clear();
  send("rest");
  EXPECT_TRUE(out.text_has(";sbf6;Wake;ebf6;"));
  out.clear();
  send("f06");
  EXPECT_TRUE(out.text_has(";sbf6;Rest;ebf6;"));
}

TEST_F(PanelSession, KillsAndLevelsGoToTheJournalAndALevelFlashesTheStatusDisplay) {
  send("open south");
  send("south");
  send("down");
  out.clear();
  send("kill rat");
  // Ticks until the fight ends, at most 60 times, so a slow fight fails the assert instead of
  // hanging the test.
  for (int i = 0; i < 60 && !out.has("kv:ncombat"); ++i) engine->tick();
  ASSERT_TRUE(out.text_has("You have slain a giant rat!"));
  EXPECT_TRUE(out.text_has(";sappend;Journal;eappend;You slew a giant rat.\n;tunappend;"));
  // Ten rats make a level.
  for (int round = 0; round < 12 && !out.has("kv:config=status_bar flash"); ++round) {
    for (int i = 0; i < 120; ++i) engine->tick();
    send("kill rat");
    for (int i = 0; i < 60 && !out.text_has("You rise to level"); ++i) engine->tick();
  }
  EXPECT_TRUE(out.has("kv:config=status_bar flash"));
  EXPECT_TRUE(out.text_has("You rose to level 2."));
}

// From the start room the scan shows the closed door and the field; after going south it shows the
// rat.
TEST_F(PanelSession, ScanLooksThroughEveryExit) {
  out.clear();
  send("scan -tv");
  EXPECT_TRUE(out.text_has("You look around you:"));
  EXPECT_TRUE(out.text_has("a closed oak door."));
  EXPECT_TRUE(out.text_has("The North Field"));
  send("open south");
  send("south");
  out.clear();
  send("scan -tv");
  EXPECT_TRUE(out.text_has("a giant rat"));
  EXPECT_TRUE(out.text_has(" is there"));
}

// Windows are tracked by name in open_windows, and an unknown name is never added.
TEST_F(PanelSession, TheJournalWindowOpensAndClosesLikeTheOthers) {
  out.clear();
  send("tvkwindow open Journal");
  EXPECT_EQ(session->open_windows().count("Journal"), 1u);
  send("tvkwindow close Journal");
  EXPECT_EQ(session->open_windows().count("Journal"), 0u);
  send("tvkwindow open Nonsense");
  EXPECT_EQ(session->open_windows().count("Nonsense"), 0u);
}

}  // namespace
