// The logo block as a link: one page per press inside it, whatever the mouse does meanwhile.
#include <gtest/gtest.h>

#include <vector>

#include "client/layout/logo_click.h"

namespace {

// One pointer event as the tests feed it to logo_click::mouse: kind, position and whether the left
// button is down at that moment.
struct event {
  pointer_event kind;
  int x, y;
  bool left_down;
};

// Short aliases keep the case table readable; dclick is the double press some platforms send in
// place of a second press.
constexpr pointer_event press = pointer_event::left_press;
constexpr pointer_event dclick = pointer_event::left_double_press;
constexpr pointer_event release = pointer_event::left_release;
constexpr pointer_event other = pointer_event::other;

// A fresh logo_click for every case, so no press state carries from one case into the next;
// returns how often the callback ran.
int opened_by(const std::vector<event>& events) {
  int opened = 0;
  logo_click logo([&opened] { ++opened; });
  // The cases "the edges are outside" and "the corners just inside" probe both ends of this range.
  logo.set_block(100, 200, 50, 40);  // inside: 101..149 x 201..239
  for (const event& e : events) logo.mouse(e.kind, e.x, e.y, e.left_down);
  return opened;
}

// A page opens at the press, not at the release: a press inside that is dragged out still opens
// once, and a press outside dragged in opens nothing. After a release is lost, motion reporting
// the button up ends the old press, so the following double press counts as new.
TEST(LogoClick, OpensOncePerPressInsideTheBlock) {
  const struct {
    const char* what;
    std::vector<event> events;
    int opened;
  } cases[] = {
      {"a click", {{press, 120, 220, true}, {release, 120, 220, false}}, 1},
      {"a press dragged across the block",
       {{press, 101, 220, true}, {other, 110, 220, true}, {other, 120, 220, true}, {other, 130, 221, true},
        {other, 140, 222, true}, {other, 149, 223, true}, {other, 160, 223, true}, {release, 160, 223, false}},
       1},
      {"a press outside dragged into the block", {{press, 90, 220, true}, {other, 120, 220, true}, {release, 120, 220, false}}, 0},
      {"the button held while the wheel turns",
       {{press, 120, 220, true}, {other, 120, 220, true}, {other, 120, 220, true}, {release, 120, 220, false}},
       1},
      {"two clicks", {{press, 120, 220, true}, {release, 120, 220, false}, {press, 121, 221, true}, {release, 121, 221, false}}, 2},
      // GTK: press, release, press, double press, release.
      {"a double click reported with both events",
       {{press, 120, 220, true}, {release, 120, 220, false}, {press, 120, 220, true}, {dclick, 120, 220, true},
        {release, 120, 220, false}},
       2},
      // Windows: the second press comes as the double press alone.
      {"a double click reported as a double press only",
       {{press, 120, 220, true}, {release, 120, 220, false}, {dclick, 120, 220, true}, {release, 120, 220, false}},
       2},
      {"a release lost outside the window, then a new press",
       {{press, 120, 220, true}, {other, 300, 220, true}, {other, 120, 220, false}, {dclick, 120, 220, true}},
       2},
      {"the edges are outside", {{press, 100, 220, true}, {release, 100, 220, false}, {press, 150, 220, true},
                                 {release, 150, 220, false}, {press, 120, 200, true}, {release, 120, 200, false},
                                 {press, 120, 240, true}, {release, 120, 240, false}},
       0},
      {"the corners just inside", {{press, 101, 201, true}, {release, 101, 201, false}, {press, 149, 239, true}}, 2},
      {"motion and releases never open", {{other, 120, 220, true}, {release, 120, 220, false}, {other, 120, 220, false}}, 0},
  };
  // Streaming the case name tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(opened_by(c.events), c.opened) << c.what;
}

// mouse returns whether the press opened a page; with no block set, or a block of zero width, it
// returns false.
TEST(LogoClick, NothingOpensBeforeTheBlockIsDrawnOrWhenItIsEmpty) {
  int opened = 0;
  logo_click logo([&opened] { ++opened; });
  EXPECT_FALSE(logo.mouse(pointer_event::left_press, 1, 1, true));
  logo.set_block(0, 0, 0, 40);
  EXPECT_FALSE(logo.mouse(pointer_event::left_press, 1, 1, true));
  logo.set_block(0, 0, 30, 40);
  // The release ends the earlier ignored press before the press that is expected to open.
  logo.mouse(pointer_event::left_release, 1, 1, false);
  EXPECT_TRUE(logo.mouse(pointer_event::left_press, 1, 1, true));
  EXPECT_EQ(opened, 1);
}

// Only the latest set_block counts: (10, 10) lay in the first block but not the second, while
// (510, 410) is inside 501..529 x 401..439 and opens at the press.
TEST(LogoClick, TheBlockMovesWithTheLayout) {
  int opened = 0;
  logo_click logo([&opened] { ++opened; });
  logo.set_block(0, 0, 30, 40);
  logo.set_block(500, 400, 30, 40);
  logo.mouse(pointer_event::left_press, 10, 10, true);
  logo.mouse(pointer_event::left_release, 10, 10, false);
  EXPECT_EQ(opened, 0);
  logo.mouse(pointer_event::left_press, 510, 410, true);
  EXPECT_EQ(opened, 1);
}

}  // namespace
