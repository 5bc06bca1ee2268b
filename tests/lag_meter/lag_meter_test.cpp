// The lag meter's model (a minute of samples, their statistics, the graph's points) and its
// configuration command word, without a display.
#include <gtest/gtest.h>

#include <optional>

#include "client/events/event_hub.h"
#include "client/widgets/lag_meter/lag_meter_model.h"
#include "client/widgets/lag_meter/lag_meter_word.h"

namespace {

TEST(lag_meter_model, empty_has_no_statistics_and_no_points) {
  lag_meter_model model;
  const lag_statistics s = model.statistics();
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.lowest, 0);
  EXPECT_EQ(s.highest, 0);
  EXPECT_EQ(s.mean, 0);
  EXPECT_TRUE(model.graph_points(1000, 100, 40).empty());
  EXPECT_EQ(model.scale_top(), 50);
  EXPECT_FALSE(model.expire(1000000));
}

TEST(lag_meter_model, statistics_of_the_samples_kept) {
  lag_meter_model model;
  model.add(1000, 40);
  model.add(2000, 121);
  model.add(3000, 20);
  model.add(4000, -7);  // a clock step backwards on the peer: counts as no lag
  const lag_statistics s = model.statistics();
  EXPECT_EQ(s.count, 4);
  EXPECT_EQ(s.lowest, 0);
  EXPECT_EQ(s.highest, 121);
  EXPECT_EQ(s.mean, 45) << "181 / 4, rounded";
  EXPECT_EQ(model.scale_top(), 150);
  EXPECT_EQ(model.at(0).milliseconds, 40) << "oldest first";
  EXPECT_EQ(model.at(3).at_ms, 4000);
}

TEST(lag_meter_model, samples_a_minute_old_drop) {
  lag_meter_model model;
  model.add(0, 300);
  model.add(30000, 50);
  model.add(59999, 60);
  EXPECT_FALSE(model.expire(59999));
  EXPECT_TRUE(model.expire(60000)) << "exactly a minute old is out";
  EXPECT_EQ(model.size(), 2u);
  EXPECT_EQ(model.statistics().highest, 60) << "the dropped 300 no longer counts";
  EXPECT_FALSE(model.expire(60000));
  model.add(119999, 70);  // adding expires too
  ASSERT_EQ(model.size(), 1u);
  EXPECT_EQ(model.at(0).milliseconds, 70);
  model.clear();
  EXPECT_EQ(model.size(), 0u);
}

TEST(lag_meter_model, a_flood_of_answers_keeps_only_the_newest) {
  lag_meter_model model;
  const int extra = 5;
  for (int i = 0; i < static_cast<int>(lag_meter_model::capacity) + extra; ++i) model.add(i, i);
  ASSERT_EQ(model.size(), lag_meter_model::capacity);
  EXPECT_EQ(model.at(0).milliseconds, extra);
  const int newest = static_cast<int>(lag_meter_model::capacity) + extra - 1;
  EXPECT_EQ(model.at(lag_meter_model::capacity - 1).milliseconds, newest);
}

// The right edge is now, the left edge a minute ago; 0 ms on the bottom row, the scale's top
// (the highest rounded up to 50 ms) on the top row.
TEST(lag_meter_model, graph_points_place_time_across_and_lag_up) {
  lag_meter_model model;
  model.add(10001, 0);  // just under a minute old at the end: the first column but one
  model.add(40000, 100);
  model.add(70000, 50);
  const auto points = model.graph_points(70000, 601, 11);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].x, 1);
  EXPECT_EQ(points[0].y, 10);
  EXPECT_EQ(points[1].x, 300);
  EXPECT_EQ(points[1].y, 0);
  EXPECT_EQ(points[2].x, 600);
  EXPECT_EQ(points[2].y, 5);
  EXPECT_TRUE(model.graph_points(70000, 0, 11).empty());
  EXPECT_EQ(model.graph_points(70000, 1, 1)[2].x, 0) << "a one-pixel graph still places every point inside";
}

TEST(lag_meter_word, switches_on_and_off_and_ignores_other_actions) {
  event_hub hub;
  std::optional<bool> asked;
  auto word = serve_lag_meter_word(hub, [&asked](bool on) { asked = on; });
  const struct {
    const char* action;
    std::optional<bool> expected;
  } cases[] = {
      {"on", true}, {"off", false}, {"enable", true}, {"disable", false}, {"OFF", false}, {" on ", true},
      {"flash", std::nullopt}, {"", std::nullopt}, {"onward", std::nullopt},
  };
  for (const auto& c : cases) {
    asked.reset();
    EXPECT_TRUE(hub.run_command_word("lag_meter", c.action)) << c.action;
    EXPECT_EQ(asked, c.expected) << c.action;
  }
  EXPECT_TRUE(hub.run_command_word("LAG_METER", "on")) << "words match without regard to case";
  word.reset();
  EXPECT_FALSE(hub.run_command_word("lag_meter", "on")) << "the word ends with its part";
}

}  // namespace
