// Hint buttons: the "bN" tags, the disconnected pair and the column with its gaps.
#include <gtest/gtest.h>

#include <string>

#include "client/events/button_tags.h"
#include "client/widgets/hint_buttons/hint_buttons_model.h"
#include "core/log.h"
#include "tests/support/log_capture.h"

namespace {

// The debug log at level 3, so warnings and errors reach the capture.
struct verbose_log : log_capture {
  verbose_log() { debug_level = 3; }
};

TEST(ButtonTags, NamesAreReadAsTheDispatchReadsThem) {
  struct tag_case {
    const char* name;
    button_tag_kind kind;
    int number;
  };
  const tag_case cases[] = {
      {"b1", button_tag_kind::hint, 1},           {"b12", button_tag_kind::hint, 12},
      {"b3t", button_tag_kind::hint_tooltip, 3},  {"b13", button_tag_kind::hint, 13},
      {"bf1", button_tag_kind::fkey, 1},          {"bf13", button_tag_kind::fkey, 13},
      {"b0", button_tag_kind::none, 0},           {"b", button_tag_kind::none, 0},
      {"bt", button_tag_kind::none, 0},           {"bf", button_tag_kind::none, 0},
      {"bf0", button_tag_kind::none, 0},          {"x1", button_tag_kind::none, 0},
      {"b-4", button_tag_kind::none, 0},          {"b99999999999", button_tag_kind::hint, 2147483647},
  };
  for (const tag_case& c : cases) {
    SCOPED_TRACE(c.name);
    button_tag tag = parse_button_tag(c.name);
    EXPECT_EQ(tag.kind, c.kind);
    if (c.kind != button_tag_kind::none) {
      EXPECT_EQ(tag.number, c.number);
    }
  }
  EXPECT_EQ(parse_button_tag(nullptr).kind, button_tag_kind::none);
}

TEST(HintButtons, ATextSetsLabelAndCommandAndEnablesTheButton) {
  hint_buttons_model m;
  EXPECT_EQ(m.setup_button("b2", "Open oak door\nopen south"), hint_buttons_model::setup_result::defined);
  EXPECT_EQ(m.buttons[1].label, "Open oak door");
  EXPECT_EQ(m.buttons[1].command, "open south");
  EXPECT_TRUE(m.buttons[1].enabled);
  EXPECT_TRUE(m.buttons[1].lit);
  // One line: the label is also the command; a CR before the LF is not part of either.
  m.setup_button("b4", "look\r\n");
  EXPECT_EQ(m.buttons[3].label, "look");
  EXPECT_EQ(m.buttons[3].command, "look");
  // No text: the button is emptied and disabled again.
  EXPECT_EQ(m.setup_button("b2", ""), hint_buttons_model::setup_result::cleared);
  EXPECT_FALSE(m.buttons[1].enabled);
  EXPECT_EQ(m.buttons[1].label, "");
}

TEST(HintButtons, TheTooltipTagChangesOnlyTheTooltip) {
  hint_buttons_model m;
  m.setup_button("b3", "Attack\nkill rat");
  EXPECT_EQ(m.setup_button("b3t", "Fight the giant rat"), hint_buttons_model::setup_result::tooltip);
  EXPECT_EQ(m.buttons[2].tooltip, "Fight the giant rat");
  EXPECT_EQ(m.buttons[2].label, "Attack");
  EXPECT_EQ(m.buttons[2].command, "kill rat");
  // A new definition of the button starts without one.
  m.setup_button("b3", "Attack\nkill toad");
  EXPECT_EQ(m.buttons[2].tooltip, "");
  // A tooltip for an undefined button does not enable it.
  m.setup_button("b7t", "later");
  EXPECT_FALSE(m.buttons[6].enabled);
}

TEST(HintButtons, BogusNumbersAndOverlongTextsAreLoggedAndKeptInBounds) {
  verbose_log log;
  hint_buttons_model m;
  EXPECT_EQ(m.setup_button("b13", "x"), hint_buttons_model::setup_result::bogus);
  EXPECT_NE(log.text().find("Warning in krel_hint_buttons::setup_button(), requested button number 13 is bogus.  "
                            "Ignoring.\n"),
            std::string::npos);
  for (const auto& b : m.buttons) EXPECT_FALSE(b.enabled);
  log.clear();
  m.setup_button("b1", std::string(1000, 'L').c_str());
  EXPECT_EQ(m.buttons[0].label.size(), button_text_limit);
  EXPECT_EQ(m.buttons[0].command.size(), button_text_limit);
  EXPECT_NE(log.text().find("label of button 1 is 1000 characters"), std::string::npos);
}

TEST(HintButtons, DisconnectedHintsAreConnectAndQuitAlone) {
  hint_buttons_model m;
  m.setup_button("b5", "Flee\nflee");
  m.show_disconnected_hints();
  EXPECT_EQ(m.buttons[0].label, "Connect");
  EXPECT_EQ(m.buttons[0].command, "connect");
  EXPECT_EQ(m.buttons[11].label, "Quit");
  EXPECT_EQ(m.buttons[11].command, "quit");
  EXPECT_NE(m.buttons[11].tooltip.find("type 'quit' into the command window."), std::string::npos);
  EXPECT_FALSE(m.buttons[4].enabled);
  m.reset_all();
  for (const auto& b : m.buttons) EXPECT_FALSE(b.enabled);
}

TEST(HintButtons, GroupsOfButtonsAreSeparatedByGaps) {
  hint_buttons_model m;
  m.setup_button("b1", "a");
  m.setup_button("b2", "b");
  m.setup_button("b5", "c");
  auto places = lay_out_hint_buttons(10, 100, m);
  EXPECT_TRUE(places[0].shown);
  EXPECT_EQ(places[0].y, 116);
  EXPECT_EQ(places[1].y, 149);  // stacked: 33 lower
  EXPECT_FALSE(places[2].shown);
  EXPECT_FALSE(places[3].shown);
  EXPECT_EQ(places[4].y, 198);  // 33 lower plus the 16-pixel gap
  EXPECT_EQ(places[4].x, 10);
  // Connect at the top, Quit after a gap at the next place down.
  m.show_disconnected_hints();
  places = lay_out_hint_buttons(0, 0, m);
  EXPECT_EQ(places[0].y, 16);
  EXPECT_EQ(places[11].y, 16 + 33 + 16);
}

}  // namespace
