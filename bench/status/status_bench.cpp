// Repaint cost of the status widgets at a typical window width, with every part shown.
#include <benchmark/benchmark.h>

#include <memory>

#include "client/widgets/group_display/group_model.h"
#include "client/widgets/status_bar/sky_model.h"
#include "client/widgets/status_bar/status_bar_model.h"
#include "client/widgets/status_display/vitals_model.h"
#include "core/random.h"

namespace {

// Builds the three status models once, with fixed content and layouts, so the timed loop only
// renders.
struct status_strips {
  std::unique_ptr<krel_prerendered_font> font = make_block_font(7, 13);
  krel_status_bar_model bar;
  // A fixed seed keeps the random source, which the sky model is built from, the same on every
  // run.
  krel_random random{42};
  krel_sky_model sky{random};
  krel_vitals_model vitals;
  krel_bitmap bar_bitmap, sky_bitmap, vitals_bitmap;

  explicit status_strips(int width) {
    bar.set_ping(87);
    bar.set_time("9:40 pm");
    const int icons[5] = {1, 0, 1, 1, 0};
    bar.set_icons(icons);
    // Layout must come before the sky bitmap is sized, since its width and height are read from
    // bar.layout() below.
    bar.lay_out(width, 21, *font);
    bar_bitmap.resize(width, 21);
    sky_bitmap.resize(bar.layout().sky_width, bar.layout().sky_height);
    const int values[6] = {612, 1000, 230, 400, 95, 120};
    vitals.set_vitals(values);
    vitals.set_enemy("a giant rat", 64, true);
    vitals.experience().update("731 420 105");
    vitals.lay_out(width, 42, *font);
    vitals_bitmap.resize(width, 42);
  }
  // One frame: all three strips render on each call, and minute drives both the sky state's time
  // of day and the sky render.
  void repaint(int minute) {
    krel_sky_state state;
    state.outdoors = state.sky_visible = 1;
    state.time_of_day_minutes = minute;
    bar.render(bar_bitmap, *font, true, frame_flash_state::none);
    sky.render(sky_bitmap, state, minute);
    vitals.render(vitals_bitmap, *font, 0, frame_flash_state::none);
  }
};

// One frame: status bar, its sky bar and the vitals display, as after a tick that changed them.
void BM_status_frame(benchmark::State& state) {
  // range(0) is the window width and range(1) the minute of the day passed to every repaint.
  status_strips strips(static_cast<int>(state.range(0)));
  int minute = static_cast<int>(state.range(1));
  for (auto _ : state) {
    strips.repaint(minute);
    // Keeps the rendered result observable, so the loop body cannot be dropped as unused.
    benchmark::DoNotOptimize(strips.vitals_bitmap.row(0));
  }
  state.SetLabel("us per frame");
}
// Three times of day at width 1000, then minute 0 at the wider 1920.
BENCHMARK(BM_status_frame)->Args({1000, 0})->Args({1000, 720})->Args({1000, 400})->Args({1920, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_group_display(benchmark::State& state) {
  auto font = make_block_font(7, 13);
  krel_group_model model;
  model.set_font(*font);
  model.update_group("612 1000 230 400 95 120 Player\n120 150 80 100 60 70 Aldo\n40 40 0 0 55 60 -Rex-\n");
  // Sized after update_group, so the height reflects the rows it set.
  krel_bitmap bitmap(160, model.required_height());
  krel_group_look look;
  for (auto _ : state) {
    model.render(bitmap, *font, look);
    benchmark::DoNotOptimize(bitmap.row(0));
  }
}
BENCHMARK(BM_group_display)->Unit(benchmark::kMicrosecond);

}  // namespace
