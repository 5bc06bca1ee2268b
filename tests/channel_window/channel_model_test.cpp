// Channel tabs: which entries a message creates and marks, their order, selection, the two pages,
// and how the row narrows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/config/character_config.h"
#include "client/widgets/channel_window/channel_model.h"
#include "client/widgets/channel_window/channel_window_keys.h"

namespace {

// Collects the entry names in the model's own order, so a test can check the whole tab row,
// including where "(all)" falls, with one vector comparison.
std::vector<std::string> names(const channel_window_model& m) {
  std::vector<std::string> out;
  for (const auto& e : m.entries()) out.push_back(e.name);
  return out;
}

// Dereferences the result of find without a check, so the named entry must already exist; the
// tests compare the raw state numbers the model stores.
int state_of(const channel_window_model& m, const std::string& name) { return m.find(name)->state; }

TEST(ChannelTabs, TheFirstMessageCreatesAllAndItsChannelAndMarksTheOther) {
  channel_window_model m;
  // Visibility is switched on first so that the tab_shown, display_shown and placeholder flags are
  // filled in; with no entries yet, the placeholder is what shows.
  m.update_visibility(true);
  EXPECT_TRUE(m.placeholder_shown());
  auto d = m.deliver("gossip");
  EXPECT_TRUE(d.created);
  EXPECT_EQ(d.channel, "gossip");
  EXPECT_EQ(d.all, "(all)");
  EXPECT_EQ(names(m), (std::vector<std::string>{"(all)", "gossip"}));
  EXPECT_EQ(m.current(), "(all)");
  EXPECT_EQ(state_of(m, "(all)"), 0);
  EXPECT_EQ(state_of(m, "gossip"), 1);
  EXPECT_FALSE(m.placeholder_shown());
  EXPECT_TRUE(m.find("(all)")->display_shown);
  EXPECT_FALSE(m.find("gossip")->display_shown);
  EXPECT_TRUE(m.find("gossip")->tab_shown);
  // A second message on a known channel reuses its entry, so created is false.
  EXPECT_FALSE(m.deliver("gossip").created);
}

TEST(ChannelTabs, TabsAreSortedByteWise) {
  channel_window_model m;
  // "(all)" leads here only because '(' sorts below every letter, and "A" comes before "a" because
  // the comparison is by byte, not case-folded.
  for (const char* c : {"b", "A", "a"}) m.deliver(c);
  EXPECT_EQ(names(m), (std::vector<std::string>{"(all)", "A", "a", "b"}));
}

TEST(ChannelTabs, SelectingAMarkedTabClearsItsMarkAndItsOwnTextDoesNotMarkIt) {
  channel_window_model m;
  m.update_visibility(true);
  m.deliver("trade");
  ASSERT_EQ(state_of(m, "trade"), 1);
  m.select("trade");
  EXPECT_EQ(m.current(), "trade");
  EXPECT_EQ(state_of(m, "trade"), 0);
  EXPECT_FALSE(m.find("trade")->activity);
  // Leaving "(all)" for another tab gives it state 2, which differs from the 1 a new message sets;
  // the next delivery below turns it into 1.
  EXPECT_EQ(state_of(m, "(all)"), 2);
  m.deliver("trade");
  EXPECT_EQ(state_of(m, "trade"), 0);
  EXPECT_EQ(state_of(m, "(all)"), 1);  // (all) got it too and is not current
  EXPECT_TRUE(m.find("trade")->display_shown);
  EXPECT_FALSE(m.find("(all)")->display_shown);
}

TEST(ChannelTabs, AnEmptyChannelNameStillReachesAll) {
  channel_window_model m;
  auto d = m.deliver("");
  EXPECT_EQ(d.channel, "");
  EXPECT_EQ(d.all, "(all)");
  EXPECT_EQ(names(m), (std::vector<std::string>{"(all)"}));
  // A null pointer is treated like an empty name: the text goes only to the combined tab.
  d = m.deliver(nullptr);
  EXPECT_EQ(d.all, "(all)");
}

// A server may name a channel "(all)": its text reaches the combined tab once, it adds no second
// tab of that name, and it marks the tab like any other message; names that only look like it
// keep tabs of their own.
TEST(ChannelTabs, AChannelNamedAllIsShownOnceInTheCombinedTab) {
  channel_window_model m;
  m.update_visibility(true);
  auto first = m.deliver("(all)");
  // created is true because "(all)" itself is made by this first message, while channel stays ""
  // so no second tab of that name appears.
  EXPECT_TRUE(first.created);
  EXPECT_EQ(first.channel, "");
  EXPECT_EQ(first.all, "(all)");
  EXPECT_EQ(names(m), (std::vector<std::string>{"(all)"}));

  m.deliver("gossip");
  m.select("gossip");
  auto d = m.deliver("(all)");
  EXPECT_FALSE(d.created);
  EXPECT_EQ(d.channel, "");
  EXPECT_EQ(d.all, "(all)");
  EXPECT_EQ(state_of(m, "(all)"), 1);
  EXPECT_EQ(state_of(m, "gossip"), 0);
  EXPECT_EQ(names(m), (std::vector<std::string>{"(all)", "gossip"}));

  // Differences in case, a trailing space, a missing bracket or missing parentheses each give a
  // separate channel.
  for (const char* lookalike : {"(ALL)", "(all) ", "(all", "all"}) {
    auto other = m.deliver(lookalike);
    EXPECT_EQ(other.channel, lookalike);
    EXPECT_EQ(other.all, "(all)");
  }
  // "(all)" has no fixed first place: "(ALL)" sorts before it because uppercase bytes are lower,
  // and a prefix such as "(all" sorts before its extensions.
  EXPECT_EQ(names(m), (std::vector<std::string>{"(ALL)", "(all", "(all)", "(all) ", "all", "gossip"}));
}

TEST(ChannelTabs, LongNamesAreCutAndStillFindTheirTab) {
  channel_window_model m;
  std::string long_name(60, 'x');
  m.deliver(long_name.c_str());
  auto d = m.deliver(long_name.c_str());
  EXPECT_FALSE(d.created);
  // The 60-byte name is cut to 39 bytes both when stored and when looked up, so the second
  // delivery finds the same tab; the size of 2 is "(all)" plus that one channel.
  EXPECT_EQ(d.channel, std::string(39, 'x'));
  EXPECT_EQ(m.entries().size(), 2u);
}

TEST(ChannelTabs, ChannelsPastTheLimitReachAllOnlyAndKnownOnesKeepTheirTabs) {
  channel_window_model m;
  // The loop counts "(all)" among the entries, so max_channels limits the combined tab and the
  // channels together.
  for (size_t i = 0; m.entries().size() < channel_window_model::max_channels; ++i)
    m.deliver(("ch" + std::to_string(i)).c_str());
  // Once the model is full, a new name gets channel "" (text goes to "(all)" only) and no entry,
  // while a known name such as "ch3" still resolves; clear() makes room again.
  auto d = m.deliver("one too many");
  EXPECT_EQ(d.channel, "");
  EXPECT_EQ(d.all, "(all)");
  EXPECT_FALSE(d.created);
  EXPECT_EQ(m.find("one too many"), nullptr);
  EXPECT_EQ(m.entries().size(), channel_window_model::max_channels);
  EXPECT_EQ(m.deliver("ch3").channel, "ch3");
  m.clear();
  EXPECT_EQ(m.deliver("fresh").channel, "fresh");
}

TEST(ChannelTabs, PagesHideTheirTabsAndRememberTheirSelection) {
  channel_window_model m;
  m.update_visibility(true);
  m.deliver("gossip");
  m.deliver("trade");
  m.select("gossip");
  m.move_to_other_page("trade");
  EXPECT_FALSE(m.find("trade")->tab_shown);
  // Count 2 on page 0 shows that "(all)" and "gossip" stayed while "trade" moved away.
  EXPECT_EQ(m.count_on_page(0), 2);
  // Flipping selects the only tab of the new page; flipping back restores "gossip", so each page
  // keeps its own last selection.
  m.flip_page();
  EXPECT_EQ(m.page(), 1);
  EXPECT_EQ(m.current(), "trade");  // the only tab of page 2
  EXPECT_TRUE(m.find("trade")->tab_shown);
  EXPECT_TRUE(m.find("trade")->display_shown);
  EXPECT_FALSE(m.find("gossip")->tab_shown);
  m.flip_page();
  EXPECT_EQ(m.current(), "gossip");  // page 1's last selection comes back
  // A page without tabs shows the placeholder.
  m.move_to_other_page("trade");
  m.flip_page();
  m.flip_page();
  m.move_to_other_page("(all)");
  m.move_to_other_page("gossip");
  m.move_to_other_page("trade");
  // After these moves no tab is left on the current page, and the placeholder takes their place.
  EXPECT_EQ(m.count_on_page(m.page()), 0);
  EXPECT_TRUE(m.placeholder_shown());
}

TEST(ChannelTabs, ClearingEmptiesTheWindowAndAHiddenWindowShowsNothing) {
  channel_window_model m;
  // With the window hidden, a delivery still creates entries but shows no tab, no display and not
  // even the placeholder.
  m.update_visibility(false);
  m.deliver("gossip");
  for (const auto& e : m.entries()) {
    EXPECT_FALSE(e.tab_shown);
    EXPECT_FALSE(e.display_shown);
  }
  EXPECT_FALSE(m.placeholder_shown());
  m.update_visibility(true);
  // clear() empties both the entries and the current name; the next delivery recreates "(all)" and
  // selects it.
  m.clear();
  EXPECT_TRUE(m.entries().empty());
  EXPECT_EQ(m.current(), "");
  EXPECT_TRUE(m.placeholder_shown());
  m.deliver("newbie");
  EXPECT_EQ(m.current(), "(all)");
}

TEST(ChannelLayout, TabsShareTheRowAndTheDisplaysFillTheRest) {
  // Font: 18 digits 126 pixels wide, 14 high; a window of 800 x 200 at (164, 0).
  channel_layout one = lay_out_channel_window(164, 0, 800, 200, 126, 14, 1);
  EXPECT_EQ(one.tabs.size(), 1u);
  // With these numbers the expected tab width of 140 is the 126-pixel digit width plus the
  // 14-pixel font height; the display starts at 19 and takes the remaining 181 of the 200 rows.
  EXPECT_EQ(one.tabs[0].width, 140);  // w18 + h
  EXPECT_EQ(one.tabs[0].height, 18);
  EXPECT_EQ(one.tabs[0].x, 165);
  EXPECT_EQ(one.display.y, 19);
  EXPECT_EQ(one.display.height, 181);
  EXPECT_EQ(one.paging_button.x, 164 + (800 - 19) + 2);
  EXPECT_EQ(one.paging_button.y, 2);
  EXPECT_EQ(one.page_move.width, 12);
  EXPECT_EQ(one.page_move.x, 140 - 18 + 2);
  channel_layout twenty = lay_out_channel_window(164, 0, 800, 200, 126, 14, 20);
  // With 20 tabs the 781 pixels left of the paging button are shared: 781 / 20 = 39, minus a
  // 2-pixel gap gives 37, so the 20th tab starts at 165 + 19 * 39 = 906 and ends at 943, left of
  // the button at 947.
  EXPECT_EQ(twenty.tabs[0].width, 781 / 20 - 2);
  EXPECT_EQ(twenty.tabs[19].x, 165 + 19 * (37 + 2));
  EXPECT_LE(twenty.tabs[19].x + twenty.tabs[19].width, one.paging_button.x);
  // A 5 x 5 window has no real room, yet each tab and the display must still get at least one
  // pixel.
  channel_layout tiny = lay_out_channel_window(0, 0, 5, 5, 126, 14, 3);
  EXPECT_GE(tiny.tabs[2].width, 1);
  EXPECT_GE(tiny.display.height, 1);
}

// A channel message stays out of the main output only while the window is shown and does not copy
// it there; the copy is on for a character that never chose.
TEST(ChannelSettings, MessagesReachTheMainOutputUnlessTheShownWindowKeepsThem) {
  config_key_registry keys;
  for (auto& key : channel_window_config_keys()) ASSERT_TRUE(keys.add(std::move(key)));
  character_config config;
  config.extra_keys = &keys;
  // With no value set yet, messages reach the main output, so the copy setting is on for a
  // character that never chose.
  EXPECT_TRUE(channel_messages_in_main_output(config));
  const struct {
    int shown, copy;
    bool in_main_output;
  } rows[] = {{1, 0, false}, {1, 1, true}, {0, 0, true}, {0, 1, true}};
  for (const auto& r : rows) {
    config.set_extra(channel_window_shown_element, r.shown);
    config.set_extra(channel_copy_to_main_element, r.copy);
    EXPECT_EQ(channel_messages_in_main_output(config), r.in_main_output) << r.shown << "/" << r.copy;
  }
}

}  // namespace
