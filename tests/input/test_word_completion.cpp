// Tab completion: which words are remembered and offered in which order, and what Tab, Shift Tab
// and the other keys do to the command line, through the command line's own key routing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/input/word_completion.h"
#include "tests/input/fake_edit_line.h"
#include "tests/input/recording_handler.h"

namespace {

using words = std::vector<std::string>;

TEST(WordCompletion, MostRecentFirstEachWordOnceInItsLatestSpelling) {
  word_completion list;
  list.add_server_line("The guard looks at you.");
  list.add_typed_line("say greetings");
  list.add_server_line("A Guardian and a guard-dog arrive; gu go!");
  EXPECT_EQ(list.candidates("gu"), (words{"guard", "Guardian"}));
  EXPECT_EQ(list.candidates("G"), (words{"guard", "Guardian", "greetings"}));
  EXPECT_EQ(list.candidates("guard"), (words{"Guardian"}));  // only longer words complete
  EXPECT_EQ(list.candidates(""), words{});
  EXPECT_EQ(list.candidates("zz"), words{});
}

TEST(WordCompletion, WordsNeedThreeLettersCountingCharactersNotBytes) {
  word_completion list;
  list.add_server_line("ab abc \xc3\xa9t\xc3\xa9 \xc3\xa9t caf\xc3\xa9s x1 x12");
  EXPECT_EQ(list.candidates("a"), (words{"abc"}));
  EXPECT_EQ(list.candidates("\xc3\xa9"), (words{"\xc3\xa9t\xc3\xa9"}));
  EXPECT_EQ(list.candidates("x"), (words{"x12"}));
  EXPECT_EQ(list.candidates("caf"), (words{"caf\xc3\xa9s"}));
}

TEST(WordCompletion, KeepsTheLastFiveHundredServerLines) {
  word_completion list;
  list.add_server_line("ancientword");
  for (size_t i = 1; i < word_completion::server_line_window; ++i) list.add_server_line("line" + std::to_string(i));
  EXPECT_EQ(list.candidates("anc"), (words{"ancientword"}));
  list.add_server_line("one more line");
  EXPECT_EQ(list.candidates("anc"), words{});
  // Typed commands have a window of their own: the server's flood does not push them out.
  list.add_typed_line("cast fireball");
  for (size_t i = 0; i < 2 * word_completion::server_line_window; ++i) list.add_server_line("noise");
  EXPECT_EQ(list.candidates("fir"), (words{"fireball"}));
}

TEST(WordCompletion, AnyLineKeepsItsMemoryBounded) {
  word_completion list;
  std::string flood;
  for (int i = 0; i < 10000; ++i) flood += "word" + std::to_string(i) + " ";
  list.add_server_line(flood);
  list.add_server_line(std::string(5000, 'q'));  // no word at all: too long to be typed
  EXPECT_EQ(list.candidates("word").size(), 50u);
  EXPECT_EQ(list.candidates("word", 1000).size(), word_completion::words_per_line);
  EXPECT_EQ(list.candidates("q"), words{});
}

struct completion_fixture {
  command_line_model model;
  fake_edit_line line;
  recording_handler handler;

  bool key(input_key k, bool shift = false, bool control = false) {
    bool consumed = model.key_down(press(k, control, shift), line, handler);
    model.key_up();
    return consumed;
  }
  void type(const std::wstring& text) {
    line.type(text);
  }
};

TEST(TabCompletion, TabCyclesShiftTabGoesBackOtherKeysAccept) {
  completion_fixture f;
  f.model.words.add_server_line("A goblin sees the gold and the gate.");
  f.type(L"get go");
  EXPECT_TRUE(f.key(input_key::tab));
  EXPECT_EQ(f.line.value, L"get gold");
  EXPECT_TRUE(f.key(input_key::tab));
  EXPECT_EQ(f.line.value, L"get goblin");
  EXPECT_TRUE(f.key(input_key::tab));  // round the list
  EXPECT_EQ(f.line.value, L"get gold");
  f.key(input_key::modifier);  // Shift pressed on its own keeps the cycle
  EXPECT_TRUE(f.key(input_key::tab, true));
  EXPECT_EQ(f.line.value, L"get goblin");
  EXPECT_TRUE(f.key(input_key::tab, true));
  EXPECT_EQ(f.line.value, L"get gold");
  EXPECT_EQ(f.line.at, 8);
  // Any other key keeps the word; the next Tab completes what is then before the cursor.
  EXPECT_FALSE(f.key(input_key::character));
  f.type(L" ga");
  f.key(input_key::tab);
  EXPECT_EQ(f.line.value, L"get gold gate");
  EXPECT_EQ(f.handler.control_keys, 1);  // the accepting key went on as usual
}

TEST(TabCompletion, CompletesTheWordBeforeTheCursorAndKeepsTheRest) {
  completion_fixture f;
  f.model.words.add_server_line("lantern");
  f.type(L"get lan from bag");
  f.line.at = 7;
  f.key(input_key::tab);
  EXPECT_EQ(f.line.value, L"get lantern from bag");
  EXPECT_EQ(f.line.at, 11);
  // Shift Tab as the first press starts from the oldest match.
  f.model.words.add_server_line("lance");
  f.line.set_text(L"la");
  f.key(input_key::tab, true);
  EXPECT_EQ(f.line.value, L"lantern");
}

TEST(TabCompletion, NothingToCompleteLeavesTheLineAndStillTakesTab) {
  completion_fixture f;
  f.model.words.add_server_line("sword");
  for (const wchar_t* text : {L"", L"get ", L"xyz", L"get sword"}) {
    f.line.set_text(text);
    EXPECT_TRUE(f.key(input_key::tab));
    EXPECT_EQ(f.line.value, text);
  }
  // Control Tab is not completion: it goes to the editor's keys as before.
  f.line.set_text(L"sw");
  f.key(input_key::tab, false, true);
  EXPECT_EQ(f.line.value, L"sw");
  EXPECT_EQ(f.handler.control_keys, 1);
}

TEST(TabCompletion, AnEditBetweenTabsStartsAfresh) {
  completion_fixture f;
  f.model.words.add_server_line("apple apricot");
  f.type(L"ap");
  f.key(input_key::tab);
  EXPECT_EQ(f.line.value, L"apricot");
  f.line.set_text(L"eat ap");  // the server's echo switch or a paste changed the line meanwhile
  f.key(input_key::tab);
  EXPECT_EQ(f.line.value, L"eat apricot");
}

TEST(TabCompletion, SentLinesAreOfferedButNotWhatIsTypedAtThePasswordPrompt) {
  completion_fixture f;
  f.type(L"tell Wanderer hello");
  f.key(input_key::enter);
  f.model.hide_input();
  f.type(L"secretpassword");
  f.key(input_key::enter);
  f.type(L"sec");
  EXPECT_TRUE(f.key(input_key::tab));  // hidden: Tab does nothing, not even a tab character
  EXPECT_EQ(f.line.value, L"sec");
  f.model.show_input();
  f.key(input_key::tab);
  EXPECT_EQ(f.line.value, L"sec");  // the password was never remembered
  f.line.set_text(L"tell wan");
  f.key(input_key::tab);
  EXPECT_EQ(f.line.value, L"tell Wanderer");
  EXPECT_EQ(f.handler.sent, (words{"tell Wanderer hello", "secretpassword"}));
}

}  // namespace
