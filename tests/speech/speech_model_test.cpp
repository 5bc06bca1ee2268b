// What the speech model says from the game's events, recorded in order: lines and prompts once,
// gagged and unspoken lines, channels, bursts cut short, commands cancelling, the review keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/widgets/speech/review_history.h"
#include "client/widgets/speech/speech_model.h"

namespace {

// "say:TEXT" and "cancel", in the order the model asked.
class recording_output : public speech_output {
 public:
  std::vector<std::string> calls;
  void say(std::string_view text) override { calls.push_back("say:" + std::string(text)); }
  void cancel() override { calls.push_back("cancel"); }
  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

using calls = std::vector<std::string>;

struct SpeechModel : ::testing::Test {
  recording_output out;
  speech_model model{out};
  std::int64_t now = 1000;
  void SetUp() override { model.set_enabled(true); }
  void line(const char* text, bool hidden = false, bool speak = true) { model.server_line(text, hidden, speak, now); }
  void prompt(const char* text) { model.server_prompt(text, false, true, now); }
};

TEST_F(SpeechModel, LinesAndPromptsAreSaidOnceGaggedAndUnspokenLinesAreNot) {
  prompt("By what name are you known? ");
  // The same prompt line completed by the next read pass, then a prompt that grew.
  line("By what name are you known? ");
  line("Welcome back.");
  prompt("HP 10");
  prompt("HP 10/10> ");
  line("HP 10/10> You see a rat here.");
  line("A secret line.", true);
  line("A quiet line.", false, false);
  line("   ");
  EXPECT_EQ(out.take(), (calls{"say:By what name are you known?", "say:Welcome back.", "say:HP 10",
                               "say:/10>", "say:You see a rat here."}));
  // Gagged lines are not kept for review either; the quiet one is.
  model.review_previous();
  EXPECT_EQ(out.take(), (calls{"cancel", "say:A quiet line."}));
}

TEST_F(SpeechModel, ChannelsAndScriptsAreSaidAndNothingIsSaidWhileOff) {
  model.channel_message("gossip", "Auditor: hello", now);
  model.channel_message("gossip", "[gossip]  Ann: hi", now);
  model.channel_message("ooc", "[gossip] Bob", now);
  model.script_speak("Your spell is ready.");
  EXPECT_EQ(out.take(), (calls{"say:gossip: Auditor: hello", "say:gossip: Ann: hi", "say:ooc: [gossip] Bob",
                               "say:Your spell is ready."}));
  model.set_enabled(false);
  EXPECT_EQ(out.take(), calls{"cancel"});
  line("Unheard.");
  model.script_speak("Unheard too.");
  model.review_previous();
  model.command_sent();
  model.tick(now + 10000);
  EXPECT_TRUE(out.take().empty());
  // What was shown while off can be reviewed once speech is back.
  model.toggle();
  model.review_previous();
  EXPECT_EQ(out.take(), (calls{"say:Speech on", "cancel", "say:Unheard too."}));
  model.toggle();
  EXPECT_EQ(out.take(), (calls{"cancel", "say:Speech off"}));
}

TEST_F(SpeechModel, ABurstSaysItsFirstLinesAndThenHowManyMoreCame) {
  model.set_burst_lines(3);
  for (int i = 1; i <= 500; ++i) {
    if (i % 50 == 0) {
      now += 20;  // the burst spans several read passes and ticks
      model.tick(now);
    }
    line(("line " + std::to_string(i)).c_str());
  }
  EXPECT_EQ(out.take(), (calls{"say:line 1", "say:line 2", "say:line 3"}));
  model.tick(now + speech_model::burst_quiet_ms - 1);
  EXPECT_TRUE(out.calls.empty());
  model.tick(now + speech_model::burst_quiet_ms);
  EXPECT_EQ(out.take(), calls{"say:497 more lines"});
  // The next burst starts afresh; one held line is counted in the singular.
  now += 5000;
  for (const char* text : {"a", "b", "c", "d"}) line(text);
  model.tick(now + speech_model::burst_quiet_ms);
  EXPECT_EQ(out.take(), (calls{"say:a", "say:b", "say:c", "say:1 more line"}));
  // Lines a trigger keeps quiet do not count towards a burst.
  for (const char* text : {"q1", "q2", "q3", "q4"}) line(text, false, false);
  line("heard");
  EXPECT_EQ(out.take(), calls{"say:heard"});
}

TEST_F(SpeechModel, SendingACommandCancelsQueuedSpeechAndEndsTheBurst) {
  model.set_burst_lines(2);
  for (const char* text : {"one", "two", "three", "four"}) line(text);
  model.command_sent();
  line("reply");
  model.tick(now + speech_model::burst_quiet_ms);
  EXPECT_EQ(out.take(), (calls{"say:one", "say:two", "cancel", "say:reply"}));

  // Without interrupting, the count of the old burst is still said and nothing is cancelled.
  model.set_interrupt(false);
  for (const char* text : {"one", "two", "three"}) line(text);
  model.command_sent();
  EXPECT_EQ(out.take(), (calls{"say:one", "say:two", "say:1 more line"}));
}

TEST_F(SpeechModel, ReviewKeysStepThroughTheLinesAndVitalsAndEnemyAreSaid) {
  model.review_previous();
  EXPECT_EQ(out.take(), (calls{"cancel", "say:No lines yet"}));
  for (const char* text : {"first", "second", "third"}) line(text);
  out.take();
  model.review_previous();
  model.review_previous();
  model.review_next();
  model.review_newest();
  EXPECT_EQ(out.take(), (calls{"cancel", "say:third", "cancel", "say:second", "cancel", "say:third", "cancel",
                               "say:third"}));
  model.say_vitals();
  model.say_enemy();
  const int values[6] = {40, 100, 5, 20, 88, 90};
  model.vitals(values);
  model.enemy("a \x1b[31mrat\x1b[0m", 75);
  model.say_vitals();
  model.say_enemy();
  model.disconnected();
  model.say_enemy();
  EXPECT_EQ(out.take(), (calls{"cancel", "say:No health figures yet", "cancel", "say:No enemy", "cancel",
                               "say:Health 40 of 100, mana 5 of 20, moves 88 of 90", "cancel",
                               "say:Enemy a rat, 75 percent", "cancel", "say:No enemy"}));
}

TEST(ReviewHistory, TheCursorKeepsItsLineAndStaysWithinTheKeptLines) {
  review_history history(3);
  EXPECT_EQ(history.previous(), "");
  for (const char* text : {"a", "b", "c"}) history.add(text);
  EXPECT_EQ(history.previous(), "c");
  EXPECT_EQ(history.previous(), "b");
  history.add("d");  // "a" goes; the cursor stays on "b"
  EXPECT_EQ(history.next(), "c");
  EXPECT_EQ(history.previous(), "b");
  EXPECT_EQ(history.previous(), "b");  // the oldest kept
  history.add("e");
  history.add("f");  // "b" goes from under the cursor
  EXPECT_EQ(history.previous(), "d");
  EXPECT_EQ(history.next(), "e");
  EXPECT_EQ(history.next(), "f");
  EXPECT_EQ(history.next(), "f");  // the newest
  EXPECT_EQ(history.newest(), "f");
}

}  // namespace
