// The dialog's aliases, triggers and timers run by the engine from their fields: text that would
// break out of Lua source (quotes, long brackets, comment dashes) stays the player's text, they
// come back after a reload, and a new set replaces the last one.
#include "recording_host.h"

namespace {

class stored_items_test : public engine_test {
 protected:
  static script_items sample() {
    script_items items;
    items.aliases.push_back({"^gt (\\w+) (.*)$", {"tell $1 $2", "emote waves to $1"}});
    items.triggers.push_back({"^(\\w+) bows", false, {"bow $1"}, false, "", ""});
    items.triggers.push_back({"[spam] (x)", true, {}, true, "", "bell"});
    items.triggers.push_back({"gold", false, {}, false, "yellow", ""});
    items.timers.push_back({500, {"save"}, true});
    return items;
  }
};

TEST_F(stored_items_test, AliasTriggerAndTimerRunFromTheirFields) {
  engine.run_timers(0);
  engine.set_stored_items(sample());
  EXPECT_EQ(engine.expand_typed_line("gt Ann hi there"), (strings{"tell Ann hi there", "emote waves to Ann"}));

  engine.process_line("Bryn bows deeply.", false);
  EXPECT_EQ(host.commands, (strings{"bow Bryn"}));

  // The plain trigger is a substring: its brackets are not a character class.
  EXPECT_FALSE(engine.process_line("s (x)", false).gag);
  const line_result hidden = engine.process_line("more [spam] (x) here", false);
  EXPECT_TRUE(hidden.gag);
  EXPECT_EQ(host.sounds, (strings{"bell"}));

  const line_result gold = engine.process_line("15 gold coins", false);
  ASSERT_EQ(gold.colours.size(), 1u);
  EXPECT_EQ(gold.colours[0].start, 3u);
  EXPECT_EQ(gold.colours[0].end, 7u);
  EXPECT_EQ(gold.colours[0].colour, "yellow");

  engine.run_timers(499);
  engine.run_timers(500);
  engine.run_timers(700);
  engine.set_stored_items(sample());  // the same lists again: the timer keeps its period
  engine.run_timers(1000);
  EXPECT_EQ(host.commands, (strings{"bow Bryn", "save", "save"}));
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(stored_items_test, TextThatWouldEndLuaSourceStaysData) {
  script_items items;
  const std::string nasty = R"(x"]] end) os.exit() --[==[ ')";
  items.aliases.push_back({"^q(.*)$", {"say " + nasty + "$1", "$$1 is $1"}});
  items.triggers.push_back({R"(^"\]\]" (.*)$)", false, {"say [[$1]] \")"}, false, "", ""});
  engine.set_stored_items(items);
  EXPECT_EQ(engine.expand_typed_line("q]]"), (strings{"say " + nasty + "]]", "$1 is ]]"}));
  engine.process_line(R"("]]" --]] ok)", false);
  EXPECT_EQ(host.commands, (strings{"say [[--]] ok]] \")"}));
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(stored_items_test, ComeBackAfterReloadAndANewSetReplacesTheOld) {
  engine.set_stored_items(sample());
  lua(R"(alias("^gt", "from the file"))");
  EXPECT_EQ(engine.alias_count(), 2u);
  // Ahead of the files' aliases: the dialog's alias expands the line.
  EXPECT_EQ(engine.expand_typed_line("gt Bo x").front(), "tell Bo x");
  engine.reload();
  EXPECT_EQ(engine.alias_count(), 1u);
  EXPECT_EQ(engine.trigger_count(), 3u);
  EXPECT_EQ(engine.timer_count(), 1u);
  EXPECT_EQ(engine.expand_typed_line("gt Bo x").front(), "tell Bo x");

  lua(R"(alias("^mine$", "kept"))");
  script_items fewer;
  fewer.aliases.push_back({"^hi$", {"wave"}});
  engine.set_stored_items(fewer);
  EXPECT_EQ(engine.alias_count(), 2u);
  EXPECT_EQ(engine.trigger_count(), 0u);
  EXPECT_EQ(engine.timer_count(), 0u);
  EXPECT_EQ(engine.expand_typed_line("gt Bo x"), (strings{"gt Bo x"}));
  EXPECT_EQ(engine.expand_typed_line("hi"), (strings{"wave"}));
  EXPECT_EQ(engine.expand_typed_line("mine"), (strings{"kept"}));
}

TEST_F(stored_items_test, AnEntryTheEngineCannotUseIsReportedAndTheRestRun) {
  // A hand-edited configuration file: the dialog itself never stores these.
  script_items items;
  items.aliases.push_back({"^(broken$", {"x"}});
  items.aliases.push_back({"", {"would take every line"}});
  items.aliases.push_back({"^fine$", {"ok"}});
  items.triggers.push_back({"line", false, {}, false, "chartreuse-ish", ""});
  items.triggers.push_back({"", true, {"x"}, false, "", ""});
  items.timers.push_back({0, {"tick"}, false});
  engine.run_timers(0);
  engine.set_stored_items(items);
  ASSERT_EQ(host.errors.size(), 4u);
  EXPECT_NE(host.errors[0].find("Script error: Aliases and Triggers: alias 1: alias pattern: missing closing parenthesis"),
            std::string::npos)
      << host.errors[0];
  EXPECT_NE(host.errors[1].find("alias 2: the pattern is empty"), std::string::npos) << host.errors[1];
  EXPECT_NE(host.errors[2].find("trigger 1: unknown colour"), std::string::npos) << host.errors[2];
  EXPECT_NE(host.errors[3].find("trigger 2: the pattern is empty"), std::string::npos) << host.errors[3];
  EXPECT_EQ(engine.alias_count(), 1u);
  EXPECT_EQ(engine.trigger_count(), 0u);
  EXPECT_EQ(engine.expand_typed_line("fine"), (strings{"ok"}));
  engine.run_timers(shortest_timer_ms);  // a period below one tick is one tick
  EXPECT_EQ(host.commands, (strings{"tick"}));
}

}  // namespace
