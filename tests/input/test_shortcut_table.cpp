// The parts' shortcut keys: exact modifier matching, the newest entry winning, tokens that end
// entries (also from inside an action), and the command line consulting the table first and a
// held Control shortcut acting once.
#include <gtest/gtest.h>

#include <string>

#include "client/input/shortcut_table.h"
#include "tests/input/fake_edit_line.h"
#include "tests/input/recording_handler.h"

namespace {

// Builds a character press with the given Control, Shift and Alt flags.
key_press character(char c, bool control, bool shift, bool alt) {
  key_press p = press(input_key::character, control, shift, alt);
  p.character = c;
  return p;
}

// A press is taken only when its key and all three modifier flags equal an entry's; one extra or
// missing modifier, another key, or another function number leaves it untaken, and the entry for
// 's' is taken by an 'S' press with Control and Shift.
TEST(ShortcutTable, MatchesKeyAndExactModifiers) {
  shortcut_table table;
  std::string ran;
  auto up = table.add(shortcut_key(input_key::up, false, false, true), [&] { ran += "u"; });
  auto s = table.add(shortcut_character('s', true, true, false), [&] { ran += "s"; });
  auto f6 = table.add(shortcut_function(6, false, false, false), [&] { ran += "6"; });
  const struct {
    key_press key;
    bool taken;
  } cases[] = {
      {press(input_key::up, false, false, true), true},
      {press(input_key::up), false},
      {press(input_key::up, false, true, true), false},
      {press(input_key::down, false, false, true), false},
      {character('S', true, true, false), true},
      {character('S', true, false, false), false},
      {character('T', true, true, false), false},
      {[] { key_press p = press(input_key::function); p.function_number = 6; return p; }(), true},
      {[] { key_press p = press(input_key::function); p.function_number = 7; return p; }(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(table.run(c.key), c.taken);
  // Each of the three taken cases ran its own action exactly once, in case order.
  EXPECT_EQ(ran, "us6");
}

// Two entries for the same key: the newer one runs while its token lives, and once the token
// leaves scope the older one runs again.
TEST(ShortcutTable, NewestEntryWinsAndTokensEndEntries) {
  shortcut_table table;
  std::string ran;
  key_press key = shortcut_key(input_key::end, false, false, true);
  auto first = table.add(key, [&] { ran += "1"; });
  {
    auto second = table.add(key, [&] { ran += "2"; });
    EXPECT_TRUE(table.run(key));
  }
  EXPECT_TRUE(table.run(key));
  EXPECT_TRUE(first.active());
  // Moving a registration moves the entry's ownership: the source reports inactive and resetting
  // the moved-to token removes the entry, so run then returns false.
  shortcut_table::registration moved = std::move(first);
  EXPECT_FALSE(first.active());
  moved.reset();
  EXPECT_FALSE(table.run(key));
  EXPECT_EQ(ran, "21");
}

// An action may reset its own token while running; a token can also outlive its table, reporting
// inactive and accepting reset afterwards.
TEST(ShortcutTable, ActionMayDropItsOwnEntryAndTokensOutliveTheTable) {
  shortcut_table::registration outliving;
  {
    shortcut_table table;
    key_press key = shortcut_key(input_key::home, false, false, true);
    int runs = 0;
    shortcut_table::registration once;
    // once is assigned after construction so the lambda can capture it by reference and reset it
    // from inside the action.
    once = table.add(key, [&] {
      ++runs;
      once.reset();
    });
    EXPECT_TRUE(table.run(key));
    EXPECT_FALSE(table.run(key));
    EXPECT_EQ(runs, 1);
    outliving = table.add(key, [] {});
  }
  EXPECT_FALSE(outliving.active());
  outliving.reset();
}

// The shortcut table is consulted before the command line's own keys: Alt Enter runs the entry and
// is consumed, nothing is sent, and the text stays as it was.
TEST(ShortcutTable, CommandLineConsultsItBeforeItsOwnKeys) {
  shortcut_table table;
  command_line_model model;
  model.shortcuts = &table;
  fake_edit_line line;
  line.set_text(L"look");
  recording_handler handler;
  int reviews = 0;
  auto review = table.add(shortcut_key(input_key::enter, false, false, true), [&] { ++reviews; });
  EXPECT_TRUE(model.key_down(press(input_key::enter, false, false, true), line, handler));
  EXPECT_EQ(reviews, 1);
  EXPECT_TRUE(handler.sent.empty());
  EXPECT_EQ(line.value, L"look");
  // A key nobody claimed keeps its meaning.
  model.key_up();
  EXPECT_TRUE(model.key_down(press(input_key::enter), line, handler));
  ASSERT_EQ(handler.sent.size(), 1u);
  EXPECT_EQ(handler.sent[0], "look");
}

// Control ] held down zooms the map one step, not one per repeat, as the command line's own
// Control keys act once; a shortcut without Control repeats.
TEST(ShortcutTable, AHeldControlShortcutActsOnce) {
  shortcut_table table;
  command_line_model model;
  model.shortcuts = &table;
  fake_edit_line line;
  recording_handler handler;
  int zooms = 0;
  int reviews = 0;
  auto zoom = table.add(shortcut_character(']', true, false, false), [&] { ++zooms; });
  auto review = table.add(shortcut_key(input_key::up, false, false, true), [&] { ++reviews; });
  // Three downs of Control ] with no key_up: each is consumed but only the first zooms; after
  // key_up another press zooms again, giving 2.
  for (int repeat = 0; repeat < 3; ++repeat) {
    EXPECT_TRUE(model.key_down(character(']', true, false, false), line, handler));
  }
  model.key_up();
  EXPECT_TRUE(model.key_down(character(']', true, false, false), line, handler));
  EXPECT_EQ(zooms, 2);
  // Alt Up has no Control, so every repeat runs its action: 3 runs.
  for (int repeat = 0; repeat < 3; ++repeat) {
    EXPECT_TRUE(model.key_down(press(input_key::up, false, false, true), line, handler));
  }
  EXPECT_EQ(reviews, 3);
}

}  // namespace
