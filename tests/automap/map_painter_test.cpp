#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/drawing/glyph_font.h"
#include "client/widgets/automap/automap_display_state.h"
#include "client/widgets/automap/automap_state.h"
#include "client/widgets/automap/map_painter.h"
#include "client/widgets/automap/terrain_table.h"
#include "tests/automap/map_text_fixture.h"

namespace {

const krel_rgb white(255, 255, 255);
const krel_rgb black(0, 0, 0);

// Terrain whose texture colours equal the base, so a room square is one flat colour.
void flat_terrain(terrain_table& terrain) {
  const terrain_table_entry entries[] = {
      {0x406080, 0, 0x406080, 0x406080}, {0x208020, 0, 0x208020, 0x208020}, {0x802020, 0, 0x802020, 0x802020}};
  terrain.replace(entries, 3);
}

int count_colour(const krel_bitmap& b, krel_rgb colour) {
  int n = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) n += b.rgb_at(x, y) == colour;
  return n;
}

struct painter_fixture : ::testing::Test {
  automap_state map{9};
  std::unique_ptr<krel_prerendered_font> font = make_block_font(6, 10);
  painter_fixture() {
    flat_terrain(map.terrain());
    map.logged_in = [] { return true; };
    map.random_1_to_3 = [] { return 1; };
  }
  void show(const automap_grid& grid, char slide = '@') {
    std::string text = map_text_from_grid(grid, slide);
    map.display_socket_data(text.data(), static_cast<int>(text.size()));
  }
  int c(int cell) const { return cell_centre(cell, map.zoom()); }
};

}  // namespace

TEST_F(painter_fixture, TheSameMapAlwaysGivesTheSamePicture) {
  const terrain_table_entry textured[] = {{0x406080, 0, 0, 0}, {0x208020, 0, 0x30a030, 0x104010}, {0x802020, 0, 0, 0}};
  map.terrain().replace(textured, 3);
  show(sample_grid());
  krel_bitmap first = map.map_bitmap();
  map.set_zoom(11);
  map.set_zoom(9);
  const krel_bitmap& second = map.map_bitmap();
  ASSERT_EQ(first.width(), second.width());
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x) ASSERT_EQ(first.pixel(x, y), second.pixel(x, y)) << x << "," << y;
  // The texture speckles a room in its second and third colours.
  int second_colour = 0;
  for (int y = c(9) - 7; y <= c(9) + 7; ++y)
    for (int x = c(13) - 7; x <= c(13) + 7; ++x) second_colour += first.rgb_at(x, y) == krel_rgb(0x30, 0xa0, 0x30);
  EXPECT_GT(second_colour, 0);
}

TEST_F(painter_fixture, RoomsEdgesAndDoors) {
  show(sample_grid());
  const krel_bitmap& b = map.map_bitmap();
  // Room (9, 9) has terrain 0 and no markers: its centre shows the main colour.
  EXPECT_EQ(b.rgb_at(c(9), c(9)), krel_rgb::from_hex(0x406080));
  // No room at (1, 1): black.
  EXPECT_EQ(b.rgb_at(c(1), c(1)), black);
  // The wall north of the player: three white lines across the edge cell, the middle one longer.
  for (int k = -1; k <= 1; ++k) EXPECT_EQ(b.rgb_at(c(11), c(10) + k), white) << k;
  EXPECT_EQ(b.rgb_at(c(11) - 4 - 1, c(10)), white);
  // Doors: the green open door west, the red closed door south.
  EXPECT_EQ(b.rgb_at(c(10), c(11)), krel_rgb(0, 128, 0));
  EXPECT_EQ(b.rgb_at(c(11), c(12)), krel_rgb(192, 0, 0));
  // Between rooms of different terrain the edge blends: the strip's middle row is neither colour.
  EXPECT_NE(b.rgb_at(c(9), c(10)), b.rgb_at(c(9), c(9)));
  EXPECT_NE(b.rgb_at(c(9), c(10)), b.rgb_at(c(9), c(11)));
}

TEST_F(painter_fixture, UnknownTerrainIsBlack) {
  automap_grid g;
  g.at(11, 11).seed = 5;
  g.at(11, 11).terrain = 40;
  show(g);
  EXPECT_EQ(map.map_bitmap().rgb_at(c(11) + 3, c(11) - 3), black);
}

TEST_F(painter_fixture, RoadsJoinRoadRoomsAndStopAtWalls) {
  automap_grid g;
  for (int x : {9, 11, 13}) {
    g.at(x, 11).seed = x;
    g.at(x, 11).marks = automap::mark_road;
  }
  g.at(12, 11).code = automap::edge_wall;  // no road through the wall
  show(g);
  const krel_bitmap& b = map.map_bitmap();
  auto road_pixels = [&](int x1, int x2) {
    int n = 0;
    for (int y = c(11) - 4; y <= c(11) + 4; ++y)
      for (int x = x1; x <= x2; ++x) n += b.rgb_at(x, y) == krel_rgb(92, 51, 23);
    return n;
  };
  EXPECT_GE(road_pixels(c(9), c(11)), 2 * map.zoom());
  EXPECT_EQ(road_pixels(c(11) + 2, c(13) - 1), 0);
}

TEST_F(painter_fixture, ViewShowsNothingWhileLoggedOut) {
  show(sample_grid());
  krel_bitmap view(map.view_size(), map.view_size());
  bool logged_in = false;
  map.logged_in = [&] { return logged_in; };
  paint_automap_view(map, view, font->glyphs());
  EXPECT_EQ(count_colour(view, black), view.width() * view.height());
  logged_in = true;
  paint_automap_view(map, view, font->glyphs());
  EXPECT_LT(count_colour(view, black), view.width() * view.height());
}

TEST_F(painter_fixture, ViewFollowsTheOffsetsWhileSliding) {
  show(sample_grid(), 'A');
  krel_bitmap sliding(map.view_size(), map.view_size());
  paint_automap_view(map, sliding, font->glyphs());
  while (map.animation_running()) map.animation_step();
  krel_bitmap settled(map.view_size(), map.view_size());
  paint_automap_view(map, settled, font->glyphs());
  // The slide starts 2 x zoom higher up: a row of the settled view shows up 18 rows higher.
  const int s = map.view_size();
  int differing = 0;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) differing += sliding.pixel(x, y) != settled.pixel(x, y);
  EXPECT_GT(differing, 100);
  // Away from the marker in the middle, the sliding picture is the settled one moved up by 18.
  for (int x = 10; x < s - 10; x += 5) EXPECT_EQ(sliding.pixel(x, 30 - 18), settled.pixel(x, 30)) << x;
}

TEST_F(painter_fixture, PlayerMarkerContrastsWithTheGround) {
  show(sample_grid());
  krel_bitmap view(map.view_size(), map.view_size());
  paint_automap_view(map, view, font->glyphs());
  const int mid = map.view_size() / 2, r = map.zoom() / 2;
  // The player's terrain (11 + 11) % 3 = 1 is 208020: red and blue below 176 give 255, green too.
  EXPECT_EQ(view.rgb_at(mid, mid - r), krel_rgb(255, 255, 255));
  const terrain_table_entry bright[] = {{0x406080, 0, 0, 0}, {0xf0f040, 0, 0xf0f040, 0xf0f040}};
  map.terrain().replace(bright, 2);
  map.redraw_map();
  paint_automap_view(map, view, font->glyphs());
  EXPECT_EQ(view.rgb_at(mid, mid - r), krel_rgb(0, 0, 255));
}

TEST_F(painter_fixture, FlashDrawsSquaresInsteadOfTheMap) {
  std::string text = map_text_from_grid(sample_grid(), '@', 'B');
  map.display_socket_data(text.data(), static_cast<int>(text.size()));
  map.animation_step();  // level 8
  krel_bitmap view(map.view_size(), map.view_size());
  paint_automap_view(map, view, font->glyphs());
  const int mid = map.view_size() / 2, reach = map.zoom() * 8;
  EXPECT_EQ(view.rgb_at(mid - reach, mid), white);
  EXPECT_EQ(view.rgb_at(mid - reach + 2, mid), white);
  EXPECT_EQ(view.rgb_at(mid - reach + 3, mid), black);
}

TEST_F(painter_fixture, CompassShowsExitsAndTheHoveredArrow) {
  show(sample_grid());
  map.set_exits(automap::exit_north | automap::exit_east);
  const int s = map.view_size(), mid = s / 2, a = s * 41 / 100;
  krel_bitmap view(s, s);
  paint_automap_view(map, view, font->glyphs());
  EXPECT_EQ(count_colour(view, krel_rgb(32, 64, 32)), 0);  // no compass without the pointer
  map.pointer_entered();
  paint_automap_view(map, view, font->glyphs());
  // Exits are filled dark green, other arrows dark grey; the arrow's label sits at its centre, so
  // look just beside the tip.
  EXPECT_GT(count_colour(view, krel_rgb(32, 64, 32)), 20);
  EXPECT_GT(count_colour(view, krel_rgb(32, 32, 32)), 20);
  EXPECT_EQ(view.rgb_at(mid, mid - a - s * 20 / 250 + 2), krel_rgb(32, 64, 32));
  map.pointer_moved(mid, 5);
  paint_automap_view(map, view, font->glyphs());
  EXPECT_EQ(view.rgb_at(mid, mid - a - s * 20 / 250 + 2), krel_rgb(64, 160, 64));
  map.pointer_moved(mid + a, mid);
  paint_automap_view(map, view, font->glyphs());
  EXPECT_EQ(view.rgb_at(mid, mid - a - s * 20 / 250 + 2), krel_rgb(32, 64, 32));
  map.pointer_left();
  paint_automap_view(map, view, font->glyphs());
  EXPECT_EQ(count_colour(view, krel_rgb(64, 160, 64)), 0);
}

TEST(AutomapDisplay, HeaderAndBorder) {
  auto font = make_block_font(6, 10);
  krel_bitmap b(automap_display_state::display_width(165), automap_display_state::display_height(165));
  automap_display_state state;
  const krel_rgb theme(0xc0, 0xc0, 0xc0);
  const krel_rgb combat_red(254, 127, 127);  // (255, 128, 128) at full glyph coverage
  state.set_area_name("Brindlemark Town");
  paint_automap_display(b, state.header(true, theme), font->glyphs());
  EXPECT_EQ(b.rgb_at(0, 0), black);
  EXPECT_EQ(b.rgb_at(5, 0), theme);
  EXPECT_EQ(b.rgb_at(5, 21), theme);
  EXPECT_EQ(b.rgb_at(b.width() - 1, 30), theme);
  // Glyph text is blended: full coverage of white over black gives 254.
  EXPECT_GT(count_colour(b, krel_rgb(254, 254, 254)), 50);  // the area name, from x = 4
  EXPECT_NE(b.rgb_at(6, 10), black);
  state.set_combat(true);
  paint_automap_display(b, state.header(true, theme), font->glyphs());
  EXPECT_GT(count_colour(b, combat_red), 50);
  EXPECT_EQ(b.rgb_at(6, 10), black);  // "Combat!" is centred
  automap_header logged_out = state.header(false, theme);
  logged_out.border_flash = 1;
  paint_automap_display(b, logged_out, font->glyphs());
  EXPECT_EQ(count_colour(b, combat_red), 0);
  EXPECT_EQ(b.rgb_at(5, 0), white);
  EXPECT_EQ(b.rgb_at(0, 0), black);
}
