// The editor's keys: Control shortcuts, plain keys on the scrollback, function-key aliases,
// keypad commands and paste, with every hook recording what it was asked.
#include <gtest/gtest.h>

#include "client/input/command_line_editor_logic.h"
#include "tests/input/fake_edit_line.h"
#include "tests/input/recording_handler.h"

namespace {

// Every target records what it was asked.
struct recording_targets : editor_targets {
  std::vector<std::string> calls;
  bool held = false;
  bool logged_in_now = true;
  bool channel_follows = true;
  bool scrollback_selection = false;
  bool locking = false;
  std::string clipboard;

  bool scrollback_is_held() override { return held; }
  void scrollback_hold() override { held = true, calls.push_back("hold"); }
  void scrollback_release() override { held = false, calls.push_back("release"); }
  void scrollback_scroll_lines(int n) override { calls.push_back("lines " + std::to_string(n)); }
  void scrollback_scroll_half_page(int d) override { calls.push_back("half " + std::to_string(d)); }
  bool scrollback_has_selection() override { return scrollback_selection; }
  void scrollback_clear_selection() override { calls.push_back("clear scrollback selection"); }
  void scrollback_find() override { calls.push_back("find"); }
  bool channel_follows_new_text() override { return channel_follows; }
  void channel_release() override { calls.push_back("channel release"); }
  void channel_clear_selection() override { calls.push_back("clear channel selection"); }
  void step_text_font(int d) override { calls.push_back("font " + std::to_string(d)); }
  void toggle_setting(const char* k) override { calls.push_back(std::string("toggle ") + k); }
  void adjust_setting(const char* k, int d, int lo, int hi) override {
    calls.push_back(std::string("adjust ") + k + " " + std::to_string(d) + " " + std::to_string(lo) + ".." +
                    std::to_string(hi));
  }
  bool logged_in() override { return logged_in_now; }
  void set_clipboard(const std::string& t) override { calls.push_back("clipboard " + t); }
  bool get_clipboard(std::string& t) override {
    t = clipboard;
    return true;
  }
  void process_command_line(const std::string& t, int echo) override {
    calls.push_back("command " + t + " echo " + std::to_string(echo));
  }
  void send_to_server(const std::string& b) override { calls.push_back("raw " + std::to_string(static_cast<int>(b[0]))); }
  bool locking_scrollback_enable() override { return locking; }
};

// A main window without a channel window: the base class answers for the channel display.
struct no_channel_targets : recording_targets {
  bool channel_follows_new_text() override { return editor_targets::channel_follows_new_text(); }
};

template <typename Targets = recording_targets>
struct basic_editor_fixture {
  Targets targets;
  std::vector<std::string>& calls = targets.calls;
  bool& held = targets.held;
  bool& logged_in = targets.logged_in_now;
  bool& channel_follows = targets.channel_follows;
  bool& scrollback_selection = targets.scrollback_selection;
  bool& locking = targets.locking;
  std::string& clipboard = targets.clipboard;
  command_line_model model;
  command_line_editor_logic editor{model, targets};
  fake_edit_line line;

  int control(int c, bool shift = false) {
    key_press p = press(input_key::character, true, shift);
    p.character = c;
    return editor.control_key(p, line);
  }
  int key(const key_press& p) { return editor.control_key(p, line); }
};
using editor_fixture = basic_editor_fixture<>;

using calls_t = std::vector<std::string>;

TEST(EditorKeys, ControlTable) {
  const struct {
    int character;
    bool shift;
    calls_t calls;
  } cases[] = {
      {'+', false, {"font 1"}},
      {'=', false, {"font 1"}},
      {'-', false, {"font -1"}},
      {'_', false, {"font -1"}},
      {'+', true, {}},  // the channel window's height: its part claims the key
      {'-', true, {}},
      {'1', false, {}},  // the popups' shortcut: nothing of the command line's own
      {'0', false, {}},
      {'9', true, {"toggle mw_scrollbar_enable"}},
      {'F', false, {"find"}},
      {'S', false, {"hold"}},
      {'Z', false, {"hold"}},
      {'[', false, {}},  // the map's shortcut
      {'{', true, {"adjust input_height -12 24..800"}},
      {'}', true, {"adjust input_height 12 24..800"}},
      {'[', true, {"adjust input_height -12 24..800"}},
      {'D', false, {"raw 3"}},
      {'\\', false, {"raw 26"}},
  };
  for (const auto& c : cases) {
    editor_fixture f;
    EXPECT_EQ(f.control(c.character, c.shift), 1) << static_cast<char>(c.character);
    EXPECT_EQ(f.calls, c.calls) << static_cast<char>(c.character) << " shift " << c.shift;
  }
}

TEST(EditorKeys, ControlDigitsAreTakenAndUnlistedShiftDigitsPassOn) {
  editor_fixture f;
  f.logged_in = false;
  EXPECT_EQ(f.control('4'), 1);
  EXPECT_EQ(f.control('6', true), 0);
  EXPECT_EQ(f.control('3', true), 0);  // a part's switch: the part claims it before the editor
  EXPECT_EQ(f.control('0', true), 0);
  EXPECT_TRUE(f.calls.empty());
}

TEST(EditorKeys, ControlCCopiesTheInputOrBreaks) {
  editor_fixture f;
  f.line.set_text(L"kill rat");
  f.line.select_all();
  f.line.at = 4;
  f.control('C');
  EXPECT_EQ(f.calls, calls_t{"clipboard kill rat"});
  EXPECT_FALSE(f.line.has_selection());
  EXPECT_EQ(f.line.at, 4);
  EXPECT_EQ(f.line.value, L"kill rat");

  f.calls.clear();
  f.line.set_text(L"");
  f.scrollback_selection = true;
  f.control('C');
  EXPECT_EQ(f.calls, calls_t{"clear scrollback selection"});

  f.calls.clear();
  f.scrollback_selection = false;
  f.held = true;
  f.control('C');
  EXPECT_EQ(f.calls, (calls_t{"raw 3", "release"}));
}

TEST(EditorKeys, HiddenInputNeverReachesTheClipboard) {
  editor_fixture f;
  f.model.hide_input();
  f.line.set_text(L"secret");
  f.control('C');
  EXPECT_TRUE(f.calls.empty());
}

TEST(EditorKeys, KillAndBreakClearTheInput) {
  for (int c : {'K', 'D', '\\'}) {
    editor_fixture f;
    f.line.set_text(L"half");
    f.control(c);
    EXPECT_EQ(f.line.value, L"");
  }
}

TEST(EditorKeys, ControlQReleasesScrollbackThenChannel) {
  editor_fixture f;
  f.held = true;
  f.control('Q');
  f.control('Q');  // scrollback follows, channel follows: nothing to release
  f.channel_follows = false;
  f.control('Q');
  EXPECT_EQ(f.calls, (calls_t{"release", "channel release"}));
}

TEST(EditorKeys, ScrollingKeys) {
  const struct {
    input_key key;
    bool control, shift;
    calls_t calls;
  } cases[] = {
      {input_key::up, true, false, {"hold", "half -1"}},
      {input_key::down, true, false, {"hold", "half 1"}},
      {input_key::up, true, true, {"hold", "lines -2"}},
      {input_key::down, true, true, {"hold", "lines 2"}},
      {input_key::page_up, true, true, {"hold", "lines -2"}},
      {input_key::page_down, true, true, {"hold", "lines 2"}},
      {input_key::page_up, true, false, {"hold", "half -1"}},
      {input_key::page_up, false, false, {"hold", "half -1"}},
      {input_key::page_down, false, false, {"half 1"}},
  };
  for (const auto& c : cases) {
    editor_fixture f;
    EXPECT_EQ(f.key(press(c.key, c.control, c.shift)), 1);
    EXPECT_EQ(f.calls, c.calls);
  }
}

TEST(EditorKeys, Escape) {
  editor_fixture held;
  held.held = true;
  held.line.set_text(L"text");
  held.key(press(input_key::escape));
  EXPECT_EQ(held.calls, calls_t{"release"});
  EXPECT_EQ(held.line.value, L"text");

  editor_fixture following;
  following.line.set_text(L"text");
  following.key(press(input_key::escape));
  EXPECT_EQ(following.calls, (calls_t{"clear scrollback selection", "clear channel selection"}));
  EXPECT_EQ(following.line.value, L"");

  basic_editor_fixture<no_channel_targets> no_channel_window;
  no_channel_window.line.set_text(L"text");
  no_channel_window.key(press(input_key::escape));
  EXPECT_EQ(no_channel_window.line.value, L"");

  editor_fixture channel_held;
  channel_held.channel_follows = false;
  channel_held.key(press(input_key::escape));
  EXPECT_EQ(channel_held.calls, calls_t{"channel release"});
}

TEST(EditorKeys, OtherKeysReleaseTheHoldUnlessLockingIsOn) {
  editor_fixture f;
  f.held = true;
  key_press a = press(input_key::character);
  a.character = 'A';
  EXPECT_EQ(f.key(a), 0);
  EXPECT_EQ(f.calls, calls_t{"release"});
  editor_fixture locking;
  locking.held = true;
  locking.locking = true;
  EXPECT_EQ(locking.key(a), 0);
  EXPECT_TRUE(locking.calls.empty());
}

TEST(EditorKeys, FunctionKeysSendAliasWordsWhileLoggedIn) {
  const struct {
    bool control, shift, alt;
    int consumed;
    calls_t calls;
  } cases[] = {
      {false, false, false, 1, {"command f03 echo 0", "release"}},
      {true, false, false, 1, {"command cf03 echo 0", "release"}},
      {false, true, false, 1, {"command sf03 echo 0", "release"}},
      {false, false, true, 0, {}},
  };
  for (const auto& c : cases) {
    editor_fixture f;
    f.held = true;
    key_press p = press(input_key::function, c.control, c.shift, c.alt);
    p.function_number = 3;
    EXPECT_EQ(f.key(p), c.consumed);
    if (c.consumed) {
      EXPECT_EQ(f.calls, c.calls);
    }
  }
  editor_fixture out;
  out.logged_in = false;
  key_press p = press(input_key::function);
  p.function_number = 3;
  EXPECT_EQ(out.key(p), 0);
  EXPECT_TRUE(out.calls.empty());
}

TEST(EditorKeys, KeypadCommandsAndSentLinesReleaseTheHold) {
  editor_fixture f;
  f.held = true;
  EXPECT_EQ(f.editor.keypad_command(2, true), 1);
  EXPECT_TRUE(f.calls.empty()) << "an auto-repeat sends nothing";
  EXPECT_EQ(f.editor.keypad_command(9, false), 1);
  EXPECT_EQ(f.editor.keypad_command(12, false), 0);
  f.editor.send_line("look");
  f.editor.send_line("");
  EXPECT_EQ(f.calls, (calls_t{"release", "command scan -tv echo 1", "command look echo 1",
                              "command  echo 1"}));
}

TEST(EditorKeys, WheelScrollsThreeLinesAfterHolding) {
  editor_fixture f;
  f.editor.wheel_lines(-2);
  f.editor.wheel_lines(1);
  EXPECT_EQ(f.calls, (calls_t{"hold", "lines -3", "hold", "lines 3"}));
}

TEST(EditorKeys, PasteFoldsAndReplacesTheSelection) {
  editor_fixture f;
  f.line.set_text(L"say XX!");
  f.line.selection_start = 4;
  f.line.selection_end = 6;
  f.clipboard = "caf\xc3\xa9\r\nline\ttwo\x1b[31m\x07";
  EXPECT_EQ(f.control('V'), 1);
  EXPECT_EQ(f.line.value, L"say cafe\nline two[31m!");
  EXPECT_EQ(f.line.at, 21);
}

}  // namespace
