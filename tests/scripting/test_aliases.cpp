/*
 * Exercises how typed lines are expanded by aliases registered from Lua. Each case registers
 * aliases through the fixture's lua() helper, which fails the case on any recorded error, then
 * compares what expand_typed_line returns and what the recording host collected. The cases cover
 * $N substitution and newline splitting, function actions, re-expansion of results, the depth and
 * fan-out limits, enable, disable and remove, and bad patterns.
 */
#include "recording_host.h"

namespace {

using alias_test = engine_test;

// $1 and $2 take the first and second capture groups, and the newline in the action splits it into
// two commands, so one typed line yields two.
TEST_F(alias_test, TextActionFillsGroupsAndSplitsLines) {
  lua(R"(alias("^gt (\\w+) (.*)$", "tell $1 $2\nemote waves to $1"))");
  EXPECT_EQ(engine.expand_typed_line("gt Ann hello there"), (strings{"tell Ann hello there", "emote waves to Ann"}));
  // Not anchored at the start: the pattern only matches what it says.
  EXPECT_EQ(engine.expand_typed_line("xgt Ann hi"), (strings{"xgt Ann hi"}));
}

TEST_F(alias_test, FirstMatchingAliasWinsAndUnsetGroupIsEmpty) {
  // Typing just "k" leaves group 3 unset, so $3 becomes empty and the result is "kill []"; the
  // second alias also matches "k" but is never reached because the earlier one wins.
  lua(R"(alias("^k(ill)?( (\\w+))?$", "kill [$3]"))");
  lua(R"(alias("^k$", "never"))");
  EXPECT_EQ(engine.expand_typed_line("k"), (strings{"kill []"}));
  EXPECT_EQ(engine.expand_typed_line("kill orc"), (strings{"kill [orc]"}));
  // A line no alias matches comes back unchanged, literal "$5" included, since substitution
  // happens only inside an alias's action.
  EXPECT_EQ(engine.expand_typed_line("costs $5"), (strings{"costs $5"}));
}

// In a function action m[1] is the first capture and m[0] the whole match; send() goes straight to
// host.sent, while the returned string becomes the expanded command.
TEST_F(alias_test, FunctionGetsMatchTableAndCanSendOrReturnCommands) {
  lua(R"lua(alias("^heal (\\w+)$", function(m)
           send("cast 'cure' " .. m[1])
           return "say healed " .. m[1] .. " (" .. m[0] .. ")"
         end))lua");
  EXPECT_EQ(engine.expand_typed_line("heal Bo"), (strings{"say healed Bo (heal Bo)"}));
  EXPECT_EQ(host.sent, (strings{"cast 'cure' Bo"}));
}

// The "b" produced by a's expansion is itself expanded in place, so b1 and b2 come before "c" and
// the order is kept.
TEST_F(alias_test, ExpandedCommandsAreExpandedAgain) {
  lua(R"(alias("^a$", "b\nc"))");
  lua(R"(alias("^b$", "b1\nb2"))");
  EXPECT_EQ(engine.expand_typed_line("a"), (strings{"b1", "b2", "c"}));
}

// n1 becomes n2, and so on up to n10 and then "done": ten expansions, which is within the limit.
// Starting from n0 needs eleven, so the whole line is dropped with one error that carries the
// calling chunk's position.
TEST_F(alias_test, ChainOfTenExpandsAndEleventhLevelIsDroppedWithError) {
  lua(R"(alias("^n(\\d+)$", function(m)
           local n = tonumber(m[1])
           if n == 10 then return "done" end
           return "n" .. (n + 1)
         end))");
  EXPECT_EQ(engine.expand_typed_line("n1"), (strings{"done"}));  // n1 .. n10: ten expansions
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(engine.expand_typed_line("n0").empty());
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].rfind("Script error: lua:1: alias expands more than 10 levels deep", 0), 0u) << host.errors[0];

  host.errors.clear();
  // A self-recursive alias with two branches hits the depth limit; the typed line is dropped and
  // the error is reported once.
  lua(R"(alias("^loop$", "loop\nloop"))");
  EXPECT_TRUE(engine.expand_typed_line("loop").empty());  // one error, not one per branch
  EXPECT_EQ(host.errors.size(), 1u);
}

TEST_F(alias_test, FanOutPastTheCommandLimitSendsNothing) {
  // Four levels of ten lines each: 10,000 commands from one typed line.
  lua(R"(for level = 1, 4 do
           alias("^l" .. level .. "$", string.rep("l" .. (level + 1), 10, "\n"))
         end)");
  // The limit counts every command produced from one typed line; 10,000 is past it, so the result
  // is empty and a single error is reported.
  EXPECT_TRUE(engine.expand_typed_line("l1").empty());
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("more than 1000 commands"), std::string::npos) << host.errors[0];
  // The next typed line starts afresh.
  EXPECT_EQ(engine.expand_typed_line("l4").size(), 10u);
}

// command() inside an alias function is expanded through aliases too ("x" becomes "expanded x")
// and goes to the host's command(). The function returns nothing, so the typed line itself expands
// to an empty list.
TEST_F(alias_test, CommandInsideAliasFunctionGoesToHostAfterExpansion) {
  lua(R"(alias("^x$", "expanded x"))");
  lua(R"(alias("^multi$", function() command("x") command("plain") end))");
  EXPECT_TRUE(engine.expand_typed_line("multi").empty());
  EXPECT_EQ(host.commands, (strings{"expanded x", "plain"}));
}

// alias() returns an id. disable() with a group name returns how many items it affected ("1"), and
// remove() deletes a2 for good. The disabled a1 stays counted and can be re-enabled by its id.
TEST_F(alias_test, EnableDisableRemoveByIdAndGroup) {
  lua(R"(a1 = alias("^go$", "north", {group = "walk"}))");
  lua(R"(a2 = alias("^go$", "south"))");
  EXPECT_EQ(engine.expand_typed_line("go"), (strings{"north"}));
  EXPECT_EQ(lua(R"(disable("walk"))"), "1");
  EXPECT_EQ(engine.expand_typed_line("go"), (strings{"south"}));
  lua("remove(a2)");
  EXPECT_EQ(engine.expand_typed_line("go"), (strings{"go"}));
  lua("enable(a1)");
  EXPECT_EQ(engine.expand_typed_line("go"), (strings{"north"}));
  EXPECT_EQ(engine.alias_count(), 1u);
}

TEST_F(alias_test, BadPatternIsAScriptErrorAtTheCallingLine) {
  // run_line is used instead of lua() because an error is expected. The pattern fails to compile
  // inside the alias() call, so the message carries that line's position and nothing is
  // registered.
  engine.run_line(R"(alias("^(unclosed", "x"))");
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].rfind("Script error: lua:1: alias pattern: missing closing parenthesis", 0), 0u)
      << host.errors[0];
  EXPECT_EQ(engine.alias_count(), 0u);
}

}  // namespace
