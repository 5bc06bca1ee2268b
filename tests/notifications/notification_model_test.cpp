// Which lines become desktop notifications: nothing while the window has the focus, each kind
// behind its switch, the character's name as a word of its own, one notification per source per
// five seconds.
#include <gtest/gtest.h>

#include "client/widgets/notifications/notification_model.h"

namespace {

constexpr bool background = false;
constexpr bool focused = true;

TEST(NotificationPolicy, ChannelMessagesCarryTheChannelAsTitleAndTheWordsAsBody) {
  notification_policy policy;
  auto note = policy.channel_message("gossip", "~C[gossip] ~YAuditor~W: a ~~tilde~O", background, 0);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->title, "gossip");
  EXPECT_EQ(note->body, "[gossip] Auditor: a ~tilde");
  auto untitled = policy.channel_message("", "hello", background, 0);
  ASSERT_TRUE(untitled);
  EXPECT_EQ(untitled->title, "Brindlemark");
}

TEST(NotificationPolicy, NothingWhileTheWindowHasTheFocusOrTheKindIsOff) {
  notification_policy policy;
  policy.set_character("Wren");
  EXPECT_FALSE(policy.channel_message("gossip", "hi", focused, 0));
  EXPECT_FALSE(policy.server_line("Wren is here", true, focused, 0));
  // Triggers are off until the player turns them on; a trigger's line naming the character
  // still counts as a mention.
  EXPECT_FALSE(policy.server_line("The bell rings.", true, background, 0));
  auto mention = policy.server_line("The bell rings for Wren.", true, background, 0);
  ASSERT_TRUE(mention);
  EXPECT_EQ(mention->title, "Brindlemark");
  EXPECT_EQ(mention->body, "The bell rings for Wren.");
  policy.switches.triggers = true;
  EXPECT_TRUE(policy.server_line("The bell rings.", true, background, 0));
  policy.switches = {false, false, false};
  EXPECT_FALSE(policy.channel_message("gossip", "hi", background, 60000));
  EXPECT_FALSE(policy.server_line("Wren waves.", false, background, 60000));
}

TEST(NotificationPolicy, TheNameCountsOnlyAsAWordOfItsOwn) {
  notification_policy policy;
  EXPECT_FALSE(policy.names_character("Wren waves."));  // nobody logged in
  policy.set_character("Wren");
  const struct {
    const char* line;
    bool named;
  } cases[] = {
      {"Wren waves.", true},         {"A goblin attacks wren!", true}, {"'WREN', says the guard", true},
      {"Wrens sing in the tree.", false}, {"Ewren smiles.", false},     {"Wre", false},
      {"wren", true},                {"Wren2 arrives.", false},        {"caf\xc3\xa9wren", false},
  };
  for (const auto& c : cases) EXPECT_EQ(policy.names_character(c.line), c.named) << c.line;
  policy.set_character("");
  EXPECT_FALSE(policy.names_character("Wren waves."));
}

TEST(NotificationPolicy, OnePerFiveSecondsFromEachSource) {
  notification_policy policy;
  policy.set_character("Wren");
  policy.switches.triggers = true;
  EXPECT_TRUE(policy.channel_message("gossip", "one", background, 1000));
  EXPECT_FALSE(policy.channel_message("gossip", "two", background, 5999));
  EXPECT_TRUE(policy.channel_message("trade", "other channel", background, 5999));
  EXPECT_TRUE(policy.server_line("Wren!", false, background, 5999));
  EXPECT_TRUE(policy.server_line("trigger line", true, background, 5999));
  EXPECT_FALSE(policy.server_line("Wren again", false, background, 8000));
  EXPECT_TRUE(policy.channel_message("gossip", "three", background, 6000));
  // A message turned away while the window had the focus does not start the interval.
  EXPECT_FALSE(policy.channel_message("newbie", "seen", focused, 20000));
  EXPECT_TRUE(policy.channel_message("newbie", "unseen", background, 20001));
}

TEST(NotificationPolicy, ManyChannelsKeepTheMemoryBounded) {
  notification_policy policy;
  int shown = 0;
  for (int i = 0; i < 1000; ++i) shown += policy.channel_message("chan" + std::to_string(i), "x", background, 0) ? 1 : 0;
  EXPECT_LT(shown, 1000);
  // Once the interval passed, the quiet channels make room again.
  EXPECT_TRUE(policy.channel_message("late", "x", background, notification_policy::interval_ms));
}

TEST(NotificationPolicy, LongBodiesAreCutOnACharacterBoundary) {
  notification_policy policy;
  std::string text(notification_policy::body_limit - 1, 'a');
  text += "\xc3\xa9\xc3\xa9 and more";
  auto note = policy.channel_message("gossip", text, background, 0);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->body, std::string(notification_policy::body_limit - 1, 'a'));
}

}  // namespace
