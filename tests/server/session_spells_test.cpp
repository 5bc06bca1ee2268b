// Combat spells and the figures the status widgets show: mana spent, the enemy hurt, the spell's
// status icon on while its effect lasts, the experience figures after a kill, and the group the
// player forms with the companions.
#include <gtest/gtest.h>

#include <memory>

#include "recording_output.h"
#include "server/game_engine.h"
#include "server/game_session.h"

using namespace world;

namespace {

// Keeps all five icon flags, which the shared recorder shortens to the first two.
struct icon_recorder : recording_output {
  // Writes all five flags as digits in this order, so "00110" means burning and shocking are on.
  void icons(int not_wielding, int asleep, int burning, int shocking, int sickening) override {
    calls.push_back("icons:" + std::to_string(not_wielding) + std::to_string(asleep) + std::to_string(burning) +
                    std::to_string(shocking) + std::to_string(sickening));
  }
};

// Each test starts from a new character named Mage who is logged in and playing, with a fixed
// random seed.
class SpellTest : public ::testing::Test {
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
    for (const char* line : {"Mage", "y", "arcane42", "arcane42"}) send(line);
    ASSERT_TRUE(session->playing());
  }
  void send(const std::string& line) { session->receive(line + "\n"); }
  // One engine tick per loop; the tests count each tick as one second.
  void tick(int seconds) {
    for (int i = 0; i < seconds; ++i) engine->tick();
  }

  scratch_dir dir;
  std::unique_ptr<game_engine> engine;
  icon_recorder out;
  std::unique_ptr<game_session> session;
};

// Burning hands costs 10 of 50 mana. After 16 ticks only shocking grasp has worn off, and 10 more
// clear burning hands as well. An unknown spell lists the spells known and changes no icon.
TEST_F(SpellTest, SpellIconShowsWhileTheEffectLasts) {
  out.clear();
  send("cast 'burning hands'");
  EXPECT_TRUE(out.has("icons:00100"));
  EXPECT_TRUE(out.has("hpbar:100/100 40/50 100/100")) << "ten mana spent";
  send("cast shock");
  EXPECT_TRUE(out.has("icons:00110"));
  out.clear();
  tick(16);
  EXPECT_TRUE(out.has("icons:00100")) << "shocking grasp wears off after 15 seconds";
  EXPECT_TRUE(out.text_has("The tingling in your arms fades."));
  tick(10);
  EXPECT_TRUE(out.has("icons:00000"));
  out.clear();
  send("cast fireball");
  EXPECT_TRUE(out.text_has("You know these spells: heal, burning hands, shocking grasp, sickening touch."));
  EXPECT_FALSE(out.has("icons:"));
}

TEST_F(SpellTest, TooLittleManaCastsNothing) {
  // Six casts at 8 mana use 48 of the 50, leaving 2, so the seventh cast is refused and no new
  // vitals are sent.
  for (int i = 0; i < 6; ++i) send("cast sickening touch");  // 8 mana each out of 50
  out.clear();
  send("cast sickening touch");
  EXPECT_TRUE(out.text_has("You are too drained to cast."));
  EXPECT_FALSE(out.has("hpbar:"));
}

TEST_F(SpellTest, SpellsHurtTheEnemyAndKillsGiveSeveralExperienceFigures) {
  send("open south");
  send("south");
  send("down");
  send("kill rat");
  out.clear();
  send("cast burning hands");
  // A single spell may already kill the rat, so either a rat health figure below 100 or the
  // end-of-combat key counts as a hit.
  bool hurt = out.has("enemyhp:a giant rat=") && !out.has("enemyhp:a giant rat=100");
  EXPECT_TRUE(hurt || out.has("kv:ncombat")) << "the spell takes health off the rat";
  for (int i = 0; i < 40 && !out.has("kv:ncombat"); ++i) tick(1);
  ASSERT_TRUE(out.has("kv:ncombat"));
  EXPECT_TRUE(out.text_has(";sxpp;250;expp;")) << "all of it earned in this session: one figure";

  // After a new login the level's progress and what this session earned are two figures.
  send("quit");
  session.reset();
  session = engine->open_session(out, output_style::rpc);
  send("Mage");
  send("arcane42");
  ASSERT_TRUE(session->playing());
  EXPECT_TRUE(out.text_has(";sxpp;250;expp;"));
  // Waits 31 ticks so the rat is back before the second fight.
  tick(31);  // the rat comes back
  out.clear();
  send("kill rat");
  for (int i = 0; i < 40 && !out.has("kv:ncombat"); ++i) tick(1);
  ASSERT_TRUE(out.has("kv:ncombat"));
  // The second kill in the new session shows "500 250": two figures where the first kill showed
  // one.
  EXPECT_TRUE(out.text_has(";sxpp;500 250;expp;")) << out.all_text;
}

TEST_F(SpellTest, CompanionsLeaveAndJoinTheGroup) {
  // Each group line holds current and maximum health, mana and movement, then the member's name.
  ASSERT_TRUE(out.text_has("100 100 50 50 100 100 Mage\n90 90 40 40 100 100 Aldo\n40 40 0 0 60 60 -Rex-\n"));
  out.clear();
  send("dismiss aldo");
  EXPECT_TRUE(out.text_has("Aldo leaves your group."));
  EXPECT_TRUE(out.text_has(";sgroup;100 100 50 50 100 100 Mage\n40 40 0 0 60 60 -Rex-\n;egroup;"));
  send("dismiss Aldo");
  EXPECT_TRUE(out.text_has("Aldo is not in your group."));
  // "r" alone is enough to dismiss Rex, after which the group list shows only the player.
  send("dismiss r");
  EXPECT_TRUE(out.text_has(";sgroup;100 100 50 50 100 100 Mage\n;egroup;")) << "alone: one member";
  out.clear();
  send("east");  // walking costs the members only
  send("invite aldo");
  EXPECT_TRUE(out.text_has("Aldo joins your group."));
  // Aldo stayed behind when the player walked east, so he rejoins at full movement.
  EXPECT_TRUE(out.text_has("Mage\n90 90 40 40 100 100 Aldo\n;egroup;")) << "back at full movement: he stayed put";
  send("invite zed");
  EXPECT_TRUE(out.text_has("There is nobody called 'zed' to invite."));
  out.clear();
  send("group");
  EXPECT_TRUE(out.text_has("Aldo"));
  EXPECT_FALSE(out.text_has("Rex"));
}

}  // namespace
