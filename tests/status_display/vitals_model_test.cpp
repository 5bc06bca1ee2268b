// The vitals display's model: values and what changed, the enemy rules, the layout as the window
// narrows, and the pixels of the bars.
#include <gtest/gtest.h>

#include <memory>

#include "client/widgets/status_display/vitals_model.h"

namespace {

// Checks krel_vitals_model. set_vitals and set_enemy store values and return whether a repaint is
// needed. set_parts chooses the enemy, experience and vital parts. lay_out picks a compact level
// and the bar positions from the width, the height and the shown parts. render draws the bars, and
// label, bar_at and tooltip_for describe them. The experience object takes text through update(),
// and reset returns everything to the disconnected values.
const krel_rgb black(0, 0, 0), white(255, 255, 255);
// hp_dark fills the health bar. hp_bright draws the filled part's top and bottom rows and the
// lower half of passed marks.
const krel_rgb hp_dark(128, 0, 0), hp_bright(255, 32, 32);

// Every glyph 7 pixels wide and 13 high, so text widths are 7 x the length.
class vitals_fixture : public ::testing::Test {
 protected:
  std::unique_ptr<krel_prerendered_font> font = make_block_font(7, 13);
  krel_vitals_model model;

  // Lays out, then renders with no flash.
  krel_bitmap draw(int width, int height) {
    model.lay_out(width, height, *font);
    krel_bitmap b(width, height);
    model.render(b, *font, 0, frame_flash_state::none);
    return b;
  }
  // The six values in order are hp, hp max, mana, mana max, move and move max; mana and move
  // default to half full.
  void set(int hp, int hp_max, int mana = 50, int mana_max = 100, int move = 50, int move_max = 100) {
    const int v[6] = {hp, hp_max, mana, mana_max, move, move_max};
    model.set_vitals(v);
  }
};

TEST_F(vitals_fixture, repaints_only_when_a_value_changed) {
  const int v[6] = {10, 20, 30, 40, 50, 60};
  EXPECT_TRUE(model.set_vitals(v));
  // Only the sixth value differs in w, yet that is enough for true, and value(5) reads it back.
  EXPECT_FALSE(model.set_vitals(v)) << "the same six values twice cause one repaint";
  const int w[6] = {10, 20, 30, 40, 50, 61};
  EXPECT_TRUE(model.set_vitals(w));
  EXPECT_EQ(model.value(5), 61);
}

TEST_F(vitals_fixture, enemy_name_and_figure) {
  struct step {
    const char* name;
    int percent;
    bool enemy_bar_enabled;
    bool repaint;
    const char* stored_name;
    int stored_percent;
    bool enemy_part;
  };
  // One row per set_enemy call, followed by the state expected after it. The same name and percent
  // need no repaint. An empty name stores "(no enemy)" with -1 but keeps the enemy part. A null
  // name with the bar disabled hides the part and returns false.
  const step steps[] = {
      {"a giant rat", 80, true, true, "a giant rat", 80, true},
      {"a giant rat", 80, true, false, "a giant rat", 80, true},
      {"a giant rat", 70, true, true, "a giant rat", 70, true},
      {"a wolf", 70, true, true, "a wolf", 70, true},
      {"", 55, true, true, "(no enemy)", -1, true},
      {"a wolf", 10, true, true, "a wolf", 10, true},
      {nullptr, 0, false, false, "(no enemy)", -1, false},
  };
  int i = 0;
  for (const step& s : steps) {
    EXPECT_EQ(model.set_enemy(s.name, s.percent, s.enemy_bar_enabled), s.repaint) << "step " << i;
    EXPECT_EQ(model.enemy_name(), s.stored_name) << "step " << i;
    EXPECT_EQ(model.enemy_percent(), s.stored_percent) << "step " << i;
    EXPECT_EQ(model.show_enemy(), s.enemy_part) << "step " << i;
    ++i;
  }
}

TEST_F(vitals_fixture, reset_after_disconnect) {
  set(120, 150);
  model.set_enemy("a toad", 40, true);
  model.experience().update("500 200");
  model.reset();
  // After reset, value(0) is -1 and value(1) is 1, and the health label shows those two numbers
  // padded to the same layout.
  EXPECT_EQ(model.value(0), -1);
  EXPECT_EQ(model.value(1), 1);
  EXPECT_EQ(model.enemy_name(), "(no enemy)");
  EXPECT_EQ(model.enemy_percent(), -1);
  EXPECT_EQ(model.experience().slot(0), 0);
  model.lay_out(1000, 42, *font);
  EXPECT_EQ(model.label(vitals_bar::health), " hp:  -1/1");
  EXPECT_EQ(model.label(vitals_bar::enemy), " (no enemy)");
}

TEST_F(vitals_fixture, narrowing_shortens_then_drops_the_texts) {
  set(250, 1000);
  struct width_case {
    int width;
    int level;
    const char* mana_label;
  };
  // Each narrowing raises the level: at 1000 the long names, at 600 the short ones, at 450 without
  // the maximum, and at 250 no text at all.
  const width_case cases[] = {{1000, 0, " mana:  50/100"}, {600, 1, " mn:  50/100"}, {450, 2, " mn:  50"}, {250, 3, ""}};
  for (const width_case& c : cases) {
    model.lay_out(c.width, 42, *font);
    EXPECT_EQ(model.layout().compact_level, c.level) << c.width;
    EXPECT_EQ(model.label(vitals_bar::mana), c.mana_label) << c.width;
  }
  model.lay_out(250, 42, *font);
  // Integer division: (250 - 50) / 3 = 66, so mana starts at 10 + 66 + 10 = 86. At 60 wide, (60 -
  // 50) / 3 = 3 is raised to 15.
  EXPECT_EQ(model.layout().bar_width, 66) << "level 3: (W - 50) / 3";
  EXPECT_EQ(model.layout().mana_x, 86);
  model.lay_out(60, 42, *font);
  EXPECT_EQ(model.layout().bar_width, 15) << "never narrower than 15";
}

TEST_F(vitals_fixture, bar_positions_for_each_combination_of_parts) {
  // All three parts: two rows, the vital bars below the enemy and experience bars.
  model.lay_out(1000, 42, *font);
  krel_vitals_layout l = model.layout();
  // Two rows of 21. The enemy and experience bars sit at y 5 on the first row, and the vitals at
  // 21 + 5 = 26. Bars are 10 high, and text is centred at (21 - 13) / 2 = 4 in each row.
  EXPECT_EQ(l.bar_width, 205);
  EXPECT_EQ(l.hp_x, 10);
  EXPECT_EQ(l.mana_x, 112 + 205 + 10);
  EXPECT_EQ(l.move_x, 327 + 126 + 205);
  EXPECT_EQ(l.enemy_x, 10);
  EXPECT_EQ(l.exp_x, l.move_x) << "experience shares the enemy row at the movement bar's x";
  EXPECT_EQ(l.bar_height, 10);
  EXPECT_EQ(l.enemy_y, 5);
  EXPECT_EQ(l.vitals_y, 26);
  EXPECT_EQ(l.enemy_text_y, (21 - 13) / 2);
  EXPECT_EQ(l.vitals_text_y, 21 + (21 - 13) / 2);

  // Vitals and experience without the enemy: four bars on one row.
  model.set_parts(false, true, true);
  model.lay_out(1000, 21, *font);
  l = model.layout();
  EXPECT_EQ(l.bar_width, 134);
  EXPECT_EQ(l.mana_x, 112 + 134 + 10);
  EXPECT_EQ(l.move_x, 256 + 126 + 134);
  EXPECT_EQ(l.exp_x, 516 + 126 + 134);
  EXPECT_EQ(l.bar_height, 10);
  EXPECT_EQ(l.vitals_y, 5);
  EXPECT_EQ(l.exp_y, 5);
  model.lay_out(200, 21, *font);
  l = model.layout();
  EXPECT_EQ(l.compact_level, 3);
  // At 200 wide the level is 3. Four bars share the row, each 37 wide, so experience starts at 3 x
  // 37 + 40 = 151.
  EXPECT_EQ(l.bar_width, 37);
  EXPECT_EQ(l.exp_x, 3 * 37 + 40);

  // Experience alone: one long bar.
  model.set_parts(false, true, false);
  model.lay_out(900, 21, *font);
  EXPECT_EQ(model.layout().exp_x, 10);
  // On its own, experience gets one 600-wide bar from x 10 at a width of 900.
  EXPECT_EQ(model.layout().bar_width, 600);

  // Enemy alone: one row with the enemy bar at the health bar's place.
  model.set_parts(true, false, false);
  model.lay_out(1000, 21, *font);
  EXPECT_EQ(model.layout().enemy_x, 10);
  EXPECT_EQ(model.layout().enemy_y, 5);
}

TEST_F(vitals_fixture, health_bar_quarter_full_with_marks) {
  set(250, 1000);
  krel_bitmap b = draw(1000, 42);
  // Bar at x 10, width 205, rows 26..35, middle line 31; the fill is 205 x 250 / 1000 = 51 wide.
  EXPECT_EQ(b.rgb_at(35, 30), hp_dark);
  EXPECT_EQ(b.rgb_at(35, 26), hp_bright);
  EXPECT_EQ(b.rgb_at(35, 35), hp_bright);
  EXPECT_EQ(b.rgb_at(60, 26), black) << "the fill's end is marked on the top row";
  EXPECT_EQ(b.rgb_at(60, 35), black);
  EXPECT_EQ(b.rgb_at(59, 30), hp_dark);
  EXPECT_EQ(b.rgb_at(62, 30), black) << "empty part";
  EXPECT_EQ(b.rgb_at(62, 31), white) << "middle line";
  EXPECT_EQ(b.rgb_at(9, 26), white) << "left end";
  EXPECT_EQ(b.rgb_at(216, 35), white) << "right end";
  // Passed marks at 100 and 200: bright above, dark below; the others white across the middle.
  for (int mark : {100, 200}) {
    const int x = 10 + mark * 205 / 1000;
    EXPECT_EQ(b.rgb_at(x, 25), hp_bright) << mark;
    EXPECT_EQ(b.rgb_at(x, 36), hp_dark) << mark;
  }
  for (int mark = 300; mark <= 900; mark += 100) {
    const int x = 10 + mark * 205 / 1000;
    EXPECT_EQ(b.rgb_at(x, 30), white) << mark;
    EXPECT_EQ(b.rgb_at(x, 32), white) << mark;
    EXPECT_EQ(b.rgb_at(x, 25), black) << mark;
  }
  // The maximum would fall at x 215, just inside the right end, and no mark is drawn there.
  EXPECT_EQ(b.rgb_at(10 + 1000 * 205 / 1000, 30), black) << "no mark at the maximum itself";
  EXPECT_EQ(model.label(vitals_bar::health), " hp: 250/1000");
}

TEST_F(vitals_fixture, fill_edge_cases) {
  struct fill_case {
    int value, maximum;
    bool inside_filled, end_filled;
  };
  // A maximum of 0 counts as 1; negative values and values above the maximum are clamped.
  const fill_case cases[] = {{5, 0, true, true}, {-5, 100, false, false}, {500, 100, true, true}, {0, 0, false, false}};
  for (const fill_case& c : cases) {
    set(c.value, c.maximum);
    krel_bitmap b = draw(1000, 42);
    // x 12 is just inside the left end and x 214 just inside the right end, since the white right
    // end is at 216.
    EXPECT_EQ(b.rgb_at(12, 30) == hp_dark, c.inside_filled) << c.value << "/" << c.maximum;
    EXPECT_EQ(b.rgb_at(214, 30) == hp_dark, c.end_filled) << c.value << "/" << c.maximum;
    // A full bar keeps its bright top row at the right end instead of a black end mark.
    if (c.end_filled) {
      EXPECT_EQ(b.rgb_at(214, 26), hp_bright) << "a full bar has no end mark " << c.value;
    }
  }
}

TEST_F(vitals_fixture, experience_nested_in_lighter_greys) {
  // The expected greys are darker in the middle rows (92 and 112) and lighter on the top row (188
  // and 208), with the filled part one step lighter than the full bar.
  model.experience().update("400 1000 0");
  krel_bitmap b = draw(1000, 42);
  const int x = model.layout().exp_x, y = model.layout().exp_y;
  EXPECT_EQ(b.rgb_at(x + 150, y + 3), krel_rgb(92, 92, 92)) << "the full bar in grey 92";
  EXPECT_EQ(b.rgb_at(x + 40, y + 3), krel_rgb(112, 112, 112)) << "the 40 % part over it in grey 112";
  EXPECT_EQ(b.rgb_at(x + 150, y), krel_rgb(188, 188, 188));
  EXPECT_EQ(b.rgb_at(x + 40, y), krel_rgb(208, 208, 208));
  EXPECT_EQ(model.label(vitals_bar::experience), " exp: FULL");
  model.experience().update("537");
  EXPECT_EQ(model.label(vitals_bar::experience), " exp: 53%");
  model.lay_out(600, 42, *font);
  // At 600 wide the label takes the short name but keeps the figure.
  EXPECT_EQ(model.label(vitals_bar::experience), " xp: 53%");
}

TEST_F(vitals_fixture, hidden_parts_are_not_drawn_and_have_no_tooltip) {
  set(100, 100);
  model.set_enemy("a boar", 100, true);
  krel_bitmap b = draw(1000, 42);
  // With all three parts the enemy bar is at row 8, in (128, 64, 32). bar_at maps a point to its
  // bar, and tooltip_for gives that bar's text.
  EXPECT_EQ(b.rgb_at(12, 8), krel_rgb(128, 64, 32)) << "enemy bar";
  EXPECT_EQ(krel_vitals_model::tooltip_for(model.bar_at(12, 8)), std::string("Your current enemy's health."));
  EXPECT_EQ(krel_vitals_model::tooltip_for(model.bar_at(400, 28)), std::string("Your current mana."));
  EXPECT_EQ(krel_vitals_model::tooltip_for(model.bar_at(700, 8)),
            std::string("Your accumulated experience towards your next level."));
  // A point outside every bar gives none, which has no tooltip.
  EXPECT_EQ(model.bar_at(5, 1), vitals_bar::none);

  model.set_parts(false, false, true);
  b = draw(1000, 21);
  // With the enemy and experience hidden, the enemy colour appears nowhere on row 8, and the
  // single row's first bar is health.
  for (int x = 0; x < 1000; ++x) ASSERT_NE(b.rgb_at(x, 8), krel_rgb(128, 64, 32)) << x;
  EXPECT_EQ(model.bar_at(12, 8), vitals_bar::health) << "one row: the health bar sits where the enemy was";
}

}  // namespace
