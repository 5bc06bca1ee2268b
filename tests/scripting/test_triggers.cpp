/*
 * Checks triggers run by process_line on incoming text. Function actions get the captures and the
 * line; text actions are split into commands that pass through aliases to the host. Options
 * combine into the returned line_result of gag, speak, notify, colour spans and sound. Prompts
 * count once; once, groups and removal work during matching; and catastrophic patterns, invalid
 * UTF-8 and bad options are handled.
 */
#include "recording_host.h"

namespace {

using trigger_test = engine_test;

TEST_F(trigger_test, FunctionGetsCapturesAndLineTextActionRunsAsTypedCommands) {
  lua(R"(alias("^greet (\\w+)$", "bow $1"))");
  lua(R"(trigger("^(\\w+) arrives from the (\\w+)\\.$", function(m, line)
           echo(m[1] .. "|" .. m[2] .. "|" .. line)
         end))");
  // Both triggers match the same line. The text action's "greet Ann" is expanded by the alias into
  // "bow Ann" before it reaches the host.
  lua(R"(trigger("^(\\w+) arrives", "greet $1\nsay hi"))");
  engine.process_line("Ann arrives from the north.", false);
  EXPECT_EQ(host.echoed, (strings{"Ann|north|Ann arrives from the north."}));
  EXPECT_EQ(host.commands, (strings{"bow Ann", "say hi"}));  // aliases applied, then to the host
  host.echoed.clear();
  // The line has no final period, so the function trigger does not match.
  engine.process_line("Nobody arrives from nowhere", false);
  EXPECT_TRUE(host.echoed.empty());
}

TEST_F(trigger_test, NamedGroupsAreFieldsOfTheMatch) {
  // Named groups are fields of m and keep their numbered indices too, so m.what equals m[2].
  lua(R"(trigger("^(?<who>\\w+) tells you '(?<what>.*)'$", function(m) echo(m.who .. ":" .. m.what .. ":" .. m[2]) end))");
  engine.process_line("Bryn tells you 'hi there'", false);
  EXPECT_EQ(host.echoed, (strings{"Bryn:hi there:hi there"}));
}

TEST_F(trigger_test, OptionsCombineIntoTheLineResult) {
  lua(R"(trigger("orc", "", {plain = true, color = "red"}))");
  lua(R"(trigger("(\\d+) gold", "", {color = "#ffd700", speak = false, sound = "coins"}))");
  lua(R"(trigger("^spam", "", {gag = true, notify = true}))");
  // Spans are start and end offsets with the end exclusive: "orc" covers 4 to 7 and "15 gold"
  // covers 14 to 21. speak = false clears speak, which is otherwise true.
  const line_result gold = engine.process_line("The orc drops 15 gold.", false);
  EXPECT_FALSE(gold.gag);
  EXPECT_FALSE(gold.speak);
  EXPECT_FALSE(gold.notify);
  ASSERT_EQ(gold.colours.size(), 2u);
  EXPECT_EQ(gold.colours[0].start, 4u);
  EXPECT_EQ(gold.colours[0].end, 7u);
  EXPECT_EQ(gold.colours[0].colour, "red");
  EXPECT_EQ(gold.colours[1].start, 14u);
  EXPECT_EQ(gold.colours[1].end, 21u);
  EXPECT_EQ(gold.colours[1].colour, "#ffd700");
  EXPECT_EQ(host.sounds, (strings{"coins"}));
  const line_result spam = engine.process_line("spam spam", false);
  EXPECT_TRUE(spam.gag);
  EXPECT_TRUE(spam.notify);
  EXPECT_TRUE(spam.speak);
  const line_result plain = engine.process_line("nothing here", false);
  EXPECT_FALSE(plain.gag);
  EXPECT_TRUE(plain.colours.empty());
}

TEST_F(trigger_test, PlainTriggerTakesPatternCharactersLiterally) {
  lua(R"(trigger("[OOC] (", function() echo("hit") end, {plain = true}))");
  engine.process_line("Bo says [OOC] (brb)", false);
  engine.process_line("Bo says OOC brb", false);
  EXPECT_EQ(host.echoed, (strings{"hit"}));
}

TEST_F(trigger_test, PromptActsOnceUntilItChanges) {
  lua(R"(n = 0 trigger("^HP (\\d+)>", function() n = n + 1 end, {color = "green"}))");
  // The second argument marks a prompt without its line end. Repeats of the same prompt and its
  // completion act once but still get colours. A fresh line with the same text, and then a changed
  // prompt, each count again, so n reaches 3.
  const line_result first = engine.process_line("HP 90>", true);
  const line_result again = engine.process_line("HP 90>", true);    // read pass ended on it again
  const line_result done = engine.process_line("HP 90>", false);    // then its line end came
  EXPECT_EQ(lua("return n"), "1");
  ASSERT_EQ(again.colours.size(), 1u);
  EXPECT_EQ(done.colours.size(), first.colours.size());
  engine.process_line("HP 90>", false);  // a new line with the same text is new
  engine.process_line("HP 80>", true);
  EXPECT_EQ(lua("return n"), "3");
}

TEST_F(trigger_test, OnceGroupEnableDisable) {
  lua(R"(log = {}
         trigger("tick", function() log[#log + 1] = "once" end, {once = true})
         trigger("tick", function() log[#log + 1] = "grouped" end, {group = "g"})
         trigger("tick", function() log[#log + 1] = "off" end, {enabled = false, group = "h"}))");
  engine.process_line("tick", false);
  lua(R"(disable("g") enable("h"))");
  engine.process_line("tick", false);
  lua(R"(enable("g"))");
  engine.process_line("tick", false);
  EXPECT_EQ(lua("return table.concat(log, ',')"), "once,grouped,off,grouped,off");
  // The once trigger removed itself after firing, which leaves two.
  EXPECT_EQ(engine.trigger_count(), 2u);
}

TEST_F(trigger_test, ActionRemovingALaterTriggerStopsItOnTheSameLine) {
  // The first trigger removes the later one before it runs on this line. The trigger it adds only
  // runs from the next line.
  lua(R"(later = nil
         trigger("x", function() remove(later) trigger("x", function() echo("new") end) end)
         later = trigger("x", function() echo("later") end))");
  engine.process_line("x", false);
  EXPECT_TRUE(host.echoed.empty());
  engine.process_line("x", false);
  EXPECT_EQ(host.echoed, (strings{"new"}));
}

TEST_F(trigger_test, CatastrophicPatternFailsThatMatchOnly) {
  // Nested quantifiers on 40 a's followed by b backtrack heavily, so the engine gives up that
  // match. The error is reported once, and the other trigger still runs on both lines.
  lua(R"(hits = 0 trigger("^(a+)+$", function() hits = hits + 1 end))");
  lua(R"(trigger("b$", function() echo("other") end))");
  const std::string evil = std::string(40, 'a') + "b";
  engine.process_line(evil, false);
  engine.process_line(evil, false);
  ASSERT_EQ(host.errors.size(), 1u);  // told once, not per line
  EXPECT_NE(host.errors[0].find("gave up"), std::string::npos) << host.errors[0];
  EXPECT_EQ(host.errors[0].rfind("Script error: lua:1: ", 0), 0u) << host.errors[0];
  EXPECT_EQ(host.echoed, (strings{"other", "other"}));
  host.errors.clear();
  engine.process_line("aaaa", false);
  // On "aaaa" the same pattern matches normally, so hits is 1.
  EXPECT_EQ(engine.run_line("return hits"), "1");
}

TEST_F(trigger_test, InvalidUtf8LinesStillMatchWhatIsValid) {
  lua(R"(trigger("(\\w+) orc", function(m) echo(m[1]) end))");
  lua(R"(alias("^say (.*)$", "emote says $1"))");
  // \w still matches "big" between the invalid bytes.
  engine.process_line("\xff\xfe big orc \xc3", false);
  EXPECT_EQ(host.echoed, (strings{"big"}));
  EXPECT_EQ(engine.expand_typed_line("say \xe9t\xe9"), (strings{"emote says \xe9t\xe9"}));
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(trigger_test, BadOptionsAreScriptErrors) {
  // The cases are an unknown colour, an option name the engine does not take, an unclosed group,
  // an action of the wrong type, and an empty plain pattern.
  const char* bad[] = {
      R"(trigger("x", "", {color = "puce"}))",
      R"(trigger("x", "", {colour = "red"}))",
      R"(trigger("(", ""))",
      R"(trigger("x", 5))",
      R"(trigger("", "", {plain = true}))",
  };
  for (const char* code : bad) {
    host.errors.clear();
    engine.run_line(code);
    ASSERT_EQ(host.errors.size(), 1u) << code;
    EXPECT_EQ(host.errors[0].rfind("Script error: lua:1: ", 0), 0u) << host.errors[0];
  }
  // None of the failed calls registered a trigger.
  EXPECT_EQ(engine.trigger_count(), 0u);
}

}  // namespace
