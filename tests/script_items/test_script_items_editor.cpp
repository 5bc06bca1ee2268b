// Editing the dialog's lists as data: what is refused and why, what goes in as typed, rows and
// fields for the window, and moving entries.
#include <gtest/gtest.h>

#include "client/widgets/scripts/items/script_items_editor.h"

namespace {

// Builds the fields for an alias. The trigger tests reuse it for a trigger's pattern and commands.
script_item_fields alias_fields(std::string pattern, std::string commands) {
  script_item_fields f;
  f.pattern = std::move(pattern);
  f.commands = std::move(commands);
  return f;
}

// The command defaults to "save", so most timer cases vary only the seconds.
script_item_fields timer_fields(std::string seconds, std::string commands = "save") {
  script_item_fields f;
  f.seconds = std::move(seconds);
  f.commands = std::move(commands);
  return f;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ScriptItemsEditor, RefusedEntriesSayWhyAndChangeNothing) {
  struct refusal {
    script_item_kind kind;
    script_item_fields fields;
    const char* reason;
  };
  script_item_fields plain_empty;
  plain_empty.plain = true;
  plain_empty.commands = "x";
  script_item_fields no_effect = alias_fields("orc", "");
  script_item_fields bad_colour = alias_fields("orc", "kill orc");
  bad_colour.colour = "ultraviolet";
  // Each refusal is tried on a fresh editor. Its reason must contain the expected phrase, and the
  // lists must stay empty. The timer cases mark the bounds: "0.019" is below the minimum and
  // "86401" is over a day. The comma in "2,5", an empty string and "nan" are all refused as not
  // being numbers.
  const refusal cases[] = {
      {script_item_kind::alias, alias_fields("^(k", "kill"), "the pattern is not valid: missing closing parenthesis"},
      {script_item_kind::alias, alias_fields("", "kill"), "the pattern is empty"},
      {script_item_kind::alias, alias_fields("^k$", "\n \n"), "an alias needs at least one command"},
      {script_item_kind::alias, alias_fields("^k$", "say caf\xc3\xa9"), "printable ASCII"},
      {script_item_kind::alias, alias_fields("^k\t$", "x"), "printable ASCII"},
      {script_item_kind::alias, alias_fields(std::string(1001, 'a'), "x"), "longer than 1000"},
      {script_item_kind::trigger, plain_empty, "the text to look for is empty"},
      {script_item_kind::trigger, no_effect, "a trigger needs a command, a colour, a sound or to hide the line"},
      {script_item_kind::trigger, bad_colour, "unknown colour 'ultraviolet'"},
      {script_item_kind::timer, timer_fields("0.019"), "at most every 0.02 seconds"},
      {script_item_kind::timer, timer_fields("-1"), "at most every 0.02 seconds"},
      {script_item_kind::timer, timer_fields("2,5"), "a number such as 2.5"},
      {script_item_kind::timer, timer_fields(""), "a number such as 2.5"},
      {script_item_kind::timer, timer_fields("nan"), "a number such as 2.5"},
      {script_item_kind::timer, timer_fields("86401"), "once a day"},
      {script_item_kind::timer, timer_fields("1", ""), "a timer needs at least one command"},
  };
  for (const auto& c : cases) {
    script_items_editor editor;
    const std::string reason = editor.add(c.kind, c.fields);
    EXPECT_TRUE(contains(reason, c.reason)) << "got '" << reason << "', expected '" << c.reason << "'";
    EXPECT_EQ(editor.items(), script_items{});
  }
  std::string many;
  // 101 commands, one more than the limit of 100.
  for (int i = 0; i < 101; ++i) many += "north\n";
  script_items_editor editor;
  EXPECT_TRUE(contains(editor.add(script_item_kind::alias, alias_fields("^run$", many)), "more than 100 commands"));
}

TEST(ScriptItemsEditor, EntriesGoInAsTyped) {
  script_items_editor editor;
  // Quotes, brackets and Lua comment marks are the player's text.
  ASSERT_EQ(editor.add(script_item_kind::alias, alias_fields(R"p(^gt "(\w+)" ]]--$)p", "tell $1 \"hi\"\r\n\nwave ]]\n")),
            "");
  script_item_fields trigger = alias_fields("[loot] (", "get all");
  trigger.plain = true;  // not a pattern: the unbalanced brackets are fine
  trigger.gag = true;
  trigger.colour = " #FF8000 ";
  trigger.sound = "coins";
  ASSERT_EQ(editor.add(script_item_kind::trigger, trigger), "");
  // The surrounding spaces are trimmed, as with the trigger's colour, and 0.02 seconds is stored
  // as 20 ms.
  script_item_fields timer = timer_fields(" 0.02 ", "score");
  timer.repeating = false;
  ASSERT_EQ(editor.add(script_item_kind::timer, timer), "");
  ASSERT_EQ(editor.add(script_item_kind::timer, timer_fields("2.5")), "");

  // A command box's text is split on newlines, with carriage returns and blank lines dropped, so
  // "\r\n\n" separates just two commands. Seconds are stored as milliseconds: 0.02 gives 20 and
  // 2.5 gives 2500.
  script_items expected;
  expected.aliases.push_back({R"p(^gt "(\w+)" ]]--$)p", {"tell $1 \"hi\"", "wave ]]"}});
  expected.triggers.push_back({"[loot] (", true, {"get all"}, true, "#FF8000", "coins"});
  expected.timers.push_back({20, {"score"}, false});
  expected.timers.push_back({2500, {"save"}, true});
  EXPECT_EQ(editor.items(), expected);

  // A row shows the pattern, then "  =>  ", then the commands joined with "; ". A trigger row puts
  // its text in quotes and adds its options in parentheses.
  EXPECT_EQ(editor.rows(script_item_kind::alias), (std::vector<std::string>{R"p(^gt "(\w+)" ]]--$  =>  tell $1 "hi"; wave ]])p"}));
  EXPECT_EQ(editor.rows(script_item_kind::trigger),
            (std::vector<std::string>{R"p("[loot] ("  =>  get all  (hidden, #FF8000, sound coins))p"}));
  EXPECT_EQ(editor.rows(script_item_kind::timer),
            (std::vector<std::string>{"once after 0.02 s  =>  score", "every 2.5 s  =>  save"}));

  // Fields for editing again hold what went in, and go back in unchanged.
  const script_item_fields again = editor.fields(script_item_kind::alias, 0);
  EXPECT_EQ(again.commands, "tell $1 \"hi\"\nwave ]]");
  EXPECT_EQ(editor.fields(script_item_kind::timer, 1).seconds, "2.5");
  EXPECT_EQ(editor.fields(script_item_kind::trigger, 0).colour, "#FF8000");
  EXPECT_EQ(editor.replace(script_item_kind::alias, 0, again), "");
  EXPECT_EQ(editor.items(), expected);
  // Past the end: the fields of a new entry.
  EXPECT_EQ(editor.fields(script_item_kind::timer, 2).seconds, "");
  EXPECT_TRUE(editor.fields(script_item_kind::timer, 2).repeating);
}

TEST(ScriptItemsEditor, ReplaceRemoveAndMoveKeepTheOtherEntries) {
  script_items_editor editor;
  for (const char* name : {"^a$", "^b$", "^c$"}) ASSERT_EQ(editor.add(script_item_kind::alias, alias_fields(name, "x")), "");
  // A refused change leaves the entry as it was.
  EXPECT_NE(editor.replace(script_item_kind::alias, 1, alias_fields("(", "y")), "");
  EXPECT_EQ(editor.items().aliases[1].pattern, "^b$");
  EXPECT_EQ(editor.replace(script_item_kind::alias, 1, alias_fields("^B$", "y")), "");
  EXPECT_TRUE(editor.move(script_item_kind::alias, 1, -1));
  EXPECT_FALSE(editor.move(script_item_kind::alias, 0, -1));
  EXPECT_FALSE(editor.move(script_item_kind::alias, 2, 1));
  EXPECT_TRUE(editor.move(script_item_kind::alias, 1, 1));
  editor.remove(script_item_kind::alias, 2);
  editor.remove(script_item_kind::alias, 7);
  ASSERT_EQ(editor.count(script_item_kind::alias), 2u);
  EXPECT_EQ(editor.items().aliases[0].pattern, "^B$");
  EXPECT_EQ(editor.items().aliases[1].pattern, "^c$");
  EXPECT_EQ(editor.count(script_item_kind::trigger), 0u);
}

TEST(ScriptItemsEditor, SecondsTextNeedsNoLocale) {
  const std::pair<int, const char*> cases[] = {{20, "0.02"}, {1000, "1"}, {2500, "2.5"}, {61005, "61.005"}, {100, "0.1"}};
  // Milliseconds are written with a '.' point and no trailing zeros: 1000 gives "1" and 61005
  // gives "61.005", whatever the locale.
  for (const auto& [ms, text] : cases) EXPECT_EQ(seconds_text(ms), text);
}

}  // namespace
