// Key routing of the command line: keypad walking, function-key words, the auto-repeat filter,
// keys consumed at the edges of the text, and what reaches the editor's Control-key table.
#include <gtest/gtest.h>

#include "client/input/key_tables.h"
#include "tests/input/fake_edit_line.h"
#include "tests/input/recording_handler.h"

namespace {

TEST(KeyTables, KeypadWalkingCodesAndCommands) {
  const struct {
    input_key key;
    int code;
    const char* command;
  } cases[] = {
      {input_key::keypad_home, 1, "northwest"},  {input_key::keypad_up, 2, "north"},
      {input_key::keypad_page_up, 3, "northeast"}, {input_key::keypad_left, 4, "west"},
      {input_key::keypad_right, 5, "east"},      {input_key::keypad_end, 6, "southwest"},
      {input_key::keypad_down, 7, "south"},      {input_key::keypad_page_down, 8, "southeast"},
      {input_key::keypad_center, 9, "scan -tv"}, {input_key::clear, 9, "scan -tv"},
      {input_key::keypad_minus, 10, "down"},     {input_key::keypad_plus, 11, "up"},
      {input_key::up, 0, nullptr},               {input_key::home, 0, nullptr},
      {input_key::keypad_enter, 0, nullptr},
  };
  // Each key's code is fed straight back into keypad_walking_command, so the two tables are
  // checked as a pair: a code of 0 must give no command.
  for (const auto& c : cases) {
    EXPECT_EQ(keypad_walking_code(c.key), c.code);
    const char* command = keypad_walking_command(c.code);
    if (c.command) {
      ASSERT_NE(command, nullptr);
      EXPECT_STREQ(command, c.command);
    } else {
      EXPECT_EQ(command, nullptr);
    }
  }
  // Code 12 is one past the highest code in the table (11, keypad plus), so the command table ends
  // there.
  EXPECT_EQ(keypad_walking_command(12), nullptr);
}

// The cases show the rules: Control outranks Shift ("cf03" even with Shift), Shift alone gives
// "s", Alt alone gives an empty word, Alt with Control or Shift keeps their prefix, numbers pad to
// two digits, and 0 or 13 give no word.
TEST(KeyTables, FunctionKeyWords) {
  const struct {
    int number;
    bool control, shift, alt;
    const char* word;
  } cases[] = {
      {3, false, false, false, "f03"},  {3, true, false, false, "cf03"},
      {3, false, true, false, "sf03"},  {3, true, true, false, "cf03"},
      {3, false, false, true, ""},      {3, true, false, true, "cf03"},
      {12, false, false, false, "f12"}, {1, false, true, true, "sf01"},
      {13, false, false, false, ""},    {0, false, false, false, ""},
  };
  for (const auto& c : cases) {
    key_press p = press(input_key::function, c.control, c.shift, c.alt);
    p.function_number = c.number;
    EXPECT_EQ(function_key_alias(p), c.word) << c.number << c.control << c.shift << c.alt;
  }
}

// down returns whether the model consumed the key; tap adds key_up so the next press of the same
// key counts as new rather than as an auto-repeat.
struct routing_fixture {
  command_line_model model;
  fake_edit_line line;
  recording_handler handler;
  bool down(const key_press& p) { return model.key_down(p, line, handler); }
  bool tap(const key_press& p) {
    bool consumed = down(p);
    model.key_up();
    return consumed;
  }
};

// Three downs with no key_up between them reach the handler as one press (false) followed by two
// repeats (true), all with code 2 for keypad up; after key_up the next tap is a fresh press again.
TEST(KeyRouting, HeldKeypadKeyReportsRepeatsSoItWalksOnce) {
  routing_fixture f;
  EXPECT_TRUE(f.down(press(input_key::keypad_up)));
  EXPECT_TRUE(f.down(press(input_key::keypad_up)));
  EXPECT_TRUE(f.down(press(input_key::keypad_up)));
  f.model.key_up();
  EXPECT_TRUE(f.tap(press(input_key::keypad_up)));
  ASSERT_EQ(f.handler.keypad.size(), 4u);
  EXPECT_EQ(f.handler.keypad[0], std::make_pair(2, false));
  EXPECT_EQ(f.handler.keypad[1], std::make_pair(2, true));
  EXPECT_EQ(f.handler.keypad[2], std::make_pair(2, true));
  EXPECT_EQ(f.handler.keypad[3], std::make_pair(2, false));
}

// Shift or Control on a keypad key, or keypad_walking switched off, keeps the key from walking:
// the model returns false, the handler gets no keypad call, and each of the three keys lands in
// control_keys.
TEST(KeyRouting, KeypadWithShiftOrControlOrWalkingOffIsNoWalk) {
  routing_fixture f;
  EXPECT_FALSE(f.tap(press(input_key::keypad_up, false, true)));
  EXPECT_FALSE(f.tap(press(input_key::keypad_left, true, false)));
  f.model.keypad_walking = false;
  EXPECT_FALSE(f.tap(press(input_key::keypad_down)));
  EXPECT_TRUE(f.handler.keypad.empty());
  EXPECT_EQ(f.handler.control_keys, 3);  // all reached the editor, which left them to the entry
}

// End and Right at the end of the text, and Backspace, Home and Left at 0, would do nothing in the
// entry, so the model consumes them; the keys that still have work to do (Left at the end, Right
// at 0, Backspace over a selection) are the three counted in control_keys.
TEST(KeyRouting, EdgesOfTheTextConsumeTheKey) {
  routing_fixture f;
  f.line.set_text(L"abc");  // cursor at the end
  EXPECT_TRUE(f.tap(press(input_key::end)));
  EXPECT_TRUE(f.tap(press(input_key::right)));
  EXPECT_FALSE(f.tap(press(input_key::left)));
  f.line.at = 0;
  EXPECT_TRUE(f.tap(press(input_key::backspace)));
  EXPECT_TRUE(f.tap(press(input_key::home)));
  EXPECT_TRUE(f.tap(press(input_key::left)));
  EXPECT_FALSE(f.tap(press(input_key::right)));
  f.line.selection_start = 0;
  f.line.selection_end = 2;
  EXPECT_FALSE(f.tap(press(input_key::backspace))) << "backspace deletes a selection at 0";
  EXPECT_EQ(f.handler.control_keys, 3);
}

// Control Enter inserts a line feed into the text instead of sending; keypad Enter then sends the
// whole text, break included, as one string.
TEST(KeyRouting, EnterSendsAndControlEnterBreaksTheLine) {
  routing_fixture f;
  f.line.set_text(L"say one");
  EXPECT_TRUE(f.tap(press(input_key::enter, true)));
  EXPECT_EQ(f.line.value, L"say one\n");
  f.line.type(L"two");
  EXPECT_TRUE(f.tap(press(input_key::keypad_enter)));
  EXPECT_EQ(f.handler.sent, std::vector<std::string>{"say one\ntwo"});
}

// Counting: Control K three times without key_up reaches the editor once (1), while Control Page
// Up and Control Up pass both their repeats (1 + 2 + 2 = 5), and a plain 'A' pressed twice adds
// both (7).
TEST(KeyRouting, AutoRepeatWithControlIsDroppedExceptScrollKeys) {
  routing_fixture f;
  key_press ctrl_k = press(input_key::character, true);
  ctrl_k.character = 'K';
  f.down(ctrl_k);
  f.down(ctrl_k);
  f.down(ctrl_k);
  f.model.key_up();
  EXPECT_EQ(f.handler.control_keys, 1);
  f.down(press(input_key::page_up, true));
  f.down(press(input_key::page_up, true));
  f.model.key_up();
  f.down(press(input_key::up, true));
  f.down(press(input_key::up, true));
  f.model.key_up();
  EXPECT_EQ(f.handler.control_keys, 5);
  // A repeat without Control is not filtered.
  key_press a = press(input_key::character);
  a.character = 'A';
  f.down(a);
  f.down(a);
  f.model.key_up();
  EXPECT_EQ(f.handler.control_keys, 7);
}

// A bare modifier is neither consumed nor counted, and it does not become the held key: the keypad
// press after it is reported as a first press (false), not a repeat.
TEST(KeyRouting, ModifierKeysPassStraightToTheEntry) {
  routing_fixture f;
  // Control pressed on its own: not the editor's business, and no repeat for the next key.
  EXPECT_FALSE(f.down(press(input_key::modifier, true)));
  EXPECT_EQ(f.handler.control_keys, 0);
  EXPECT_TRUE(f.down(press(input_key::keypad_up)));
  ASSERT_EQ(f.handler.keypad.size(), 1u);
  EXPECT_FALSE(f.handler.keypad[0].second);
}

// Wheel deltas accumulate across calls in steps of 120: the first 60 reports nothing, the second
// completes one step reported as -1, and -360 then crosses three steps reported as 3, so the
// reported sign is the opposite of the delta's.
TEST(KeyRouting, WheelPassesWholeStepsCrossed) {
  routing_fixture f;
  f.model.wheel(60, 120, f.handler);
  EXPECT_TRUE(f.handler.wheel.empty());
  f.model.wheel(60, 120, f.handler);
  f.model.wheel(-360, 120, f.handler);
  EXPECT_EQ(f.handler.wheel, (std::vector<int>{-1, 3}));
}

}  // namespace
