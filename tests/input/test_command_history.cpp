// Histories of the command line: entering lines, walking up and down, the per-phase lists, and
// what is never remembered.
#include <gtest/gtest.h>

#include "client/input/command_line_model.h"
#include "tests/input/fake_edit_line.h"
#include "tests/input/recording_handler.h"

namespace {

struct line_fixture {
  command_line_model model;
  fake_edit_line line;
  recording_handler handler;

  void enter(const std::wstring& text) {
    line.set_text(text);
    key(input_key::enter);
  }
  bool key(input_key k, bool control = false, bool shift = false) {
    bool consumed = model.key_down(press(k, control, shift), line, handler);
    model.key_up();
    return consumed;
  }
  const std::string* entry(int n) { return model.histories.current().entry(n); }
};

TEST(CommandHistory, UpShowsTheLastCommandAndStopsAtTheOldest) {
  line_fixture f;
  f.enter(L"look");
  EXPECT_EQ(f.handler.sent, std::vector<std::string>{"look"});
  EXPECT_EQ(f.line.value, L"");
  f.key(input_key::up);
  EXPECT_EQ(f.line.value, L"look");
  f.key(input_key::up);
  EXPECT_EQ(f.line.value, L"look");
  EXPECT_EQ(f.model.histories.current().position, 2);
}

TEST(CommandHistory, RepeatedCommandIsStoredOnceAndOrderIsNewestFirst) {
  line_fixture f;
  for (const wchar_t* c : {L"north", L"look", L"look", L"say hi"}) f.enter(c);
  ASSERT_NE(f.entry(4), nullptr);
  EXPECT_EQ(*f.entry(2), "say hi");
  EXPECT_EQ(*f.entry(3), "look");
  EXPECT_EQ(*f.entry(4), "north");
  EXPECT_EQ(f.entry(5), nullptr);
  EXPECT_EQ(f.handler.sent.size(), 4u);  // every line is sent, even a repeat
  f.key(input_key::up);
  f.key(input_key::up);
  f.key(input_key::up);
  EXPECT_EQ(f.line.value, L"north");
  f.key(input_key::down);
  EXPECT_EQ(f.line.value, L"look");
}

TEST(CommandHistory, PartialLineIsPutAsideAndComesBack) {
  line_fixture f;
  f.enter(L"look");
  f.line.set_text(L"say hel");
  f.key(input_key::up);
  EXPECT_EQ(f.line.value, L"look");
  f.key(input_key::down);
  EXPECT_EQ(f.line.value, L"say hel");
}

TEST(CommandHistory, DownOnAFreshLineClearsItAndUpBringsItBack) {
  line_fixture f;
  f.line.set_text(L"half typed");
  f.key(input_key::down);
  EXPECT_EQ(f.line.value, L"");
  f.key(input_key::down);
  EXPECT_EQ(f.line.value, L"");
  f.key(input_key::up);
  EXPECT_EQ(f.line.value, L"half typed");
}

TEST(CommandHistory, CapacityDropsTheOldest) {
  line_fixture f;
  for (int i = 0; i < 101; ++i) f.enter(L"cmd" + std::to_wstring(i));
  const auto& list = f.model.histories.current();
  EXPECT_EQ(list.last_index(), 101);
  EXPECT_EQ(*list.entry(2), "cmd100");
  EXPECT_EQ(*list.entry(101), "cmd1");
  for (int i = 0; i < 150; ++i) f.key(input_key::up);
  EXPECT_EQ(f.line.value, L"cmd1");
}

TEST(CommandHistory, LongLinesAreSentButNotRemembered) {
  line_fixture f;
  f.enter(std::wstring(12000, L'x'));
  f.enter(std::wstring(10000, L'y'));
  EXPECT_EQ(f.handler.sent.size(), 2u);
  EXPECT_EQ(f.handler.sent[0].size(), 12000u);
  EXPECT_EQ(f.entry(2), nullptr);
  f.enter(std::wstring(9999, L'z'));
  ASSERT_NE(f.entry(2), nullptr);
  EXPECT_EQ(f.entry(2)->size(), 9999u);
}

TEST(CommandHistory, EmptyLineIsSentButNotRemembered) {
  line_fixture f;
  f.enter(L"");
  EXPECT_EQ(f.handler.sent, std::vector<std::string>{""});
  EXPECT_EQ(f.entry(2), nullptr);
}

TEST(CommandHistory, HiddenLinesAreSentButNeverKeptAnywhere) {
  line_fixture f;
  f.model.pushthrough = true;
  f.enter(L"look");
  f.model.hide_input();
  f.line.set_text(L"");
  f.line.type(L"hunter2");
  f.key(input_key::up);  // must not put the password aside into entry 1
  EXPECT_EQ(*f.entry(1), "");
  f.key(input_key::enter);
  EXPECT_EQ(f.handler.sent.back(), "hunter2");
  EXPECT_EQ(f.line.value, L"") << "the password stays in the entry";
  EXPECT_FALSE(f.line.has_selection());
  for (int i = 1; i <= 3; ++i) {
    if (const std::string* e = f.entry(i)) {
      EXPECT_EQ(e->find("hunter2"), std::string::npos);
    }
  }
  f.model.show_input();
  f.key(input_key::up);
  EXPECT_EQ(f.line.value, L"look");
}

TEST(CommandHistory, PushthroughLeavesTheLineSelected) {
  line_fixture f;
  f.model.pushthrough = true;
  f.enter(L"kill rat");
  f.enter(L"look");
  EXPECT_EQ(f.line.value, L"look");
  EXPECT_TRUE(f.line.whole_text_selected());
  // Up shows the command before the one on display.
  f.key(input_key::up);
  EXPECT_EQ(f.line.value, L"kill rat");
  EXPECT_FALSE(f.line.has_selection());

  f.enter(L"look");
  f.line.type(L"north");  // typing replaces the selection
  EXPECT_EQ(f.line.value, L"north");

  f.enter(L"look");
  EXPECT_TRUE(f.key(input_key::home));
  EXPECT_EQ(f.line.at, 0);
  EXPECT_FALSE(f.line.has_selection());

  f.enter(L"look");
  EXPECT_TRUE(f.key(input_key::up, false, true));  // Shift Up leaves it alone
  EXPECT_TRUE(f.line.whole_text_selected());
}

TEST(CommandHistory, UpAndDownMoveBetweenLinesOfAMultiLineEntry) {
  line_fixture f;
  f.enter(L"old");
  f.line.set_text(L"one\ntwo\nthree");
  f.line.at = 9;  // inside "three"
  f.key(input_key::up);
  EXPECT_EQ(f.line.at, 7);  // at the line break before it
  EXPECT_EQ(f.line.value, L"one\ntwo\nthree");
  f.line.at = 1;
  f.key(input_key::down);
  EXPECT_EQ(f.line.at, 4);  // just after the next line break
  f.line.at = 9;
  f.key(input_key::down);
  EXPECT_EQ(f.line.at, 13);  // no more breaks: to the end
}

TEST(CommandHistory, PhasesKeepTheirOwnListsAndPositions) {
  line_fixture f;
  f.model.select_history("connected");
  f.enter(L"look");
  f.enter(L"north");
  f.key(input_key::up);
  f.key(input_key::up);
  EXPECT_EQ(f.model.histories.current().position, 3);
  f.model.select_history("disconnected");
  f.line.set_text(L"");
  f.key(input_key::up);
  EXPECT_EQ(f.line.value, L"connect") << "the first Up after a disconnection offers connect";
  f.model.select_history("connected");
  EXPECT_EQ(f.model.histories.current().position, 3);
  EXPECT_EQ(*f.model.histories.current().entry(2), "north");
  f.model.select_history("logged_in");
  EXPECT_EQ(f.model.histories.current().entry(2), nullptr);
}

TEST(CommandHistory, SentTextIsFoldedToGameText) {
  line_fixture f;
  f.enter(L"say caf\u00e9 \u201cok\u201d\tnow\x01\x7f");
  ASSERT_EQ(f.handler.sent.size(), 1u);
  EXPECT_EQ(f.handler.sent[0], "say cafe \"ok\" now");
  EXPECT_EQ(*f.entry(2), "say cafe \"ok\" now");
}

}  // namespace
