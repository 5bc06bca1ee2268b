// Figures for the automap: the procedural redraw of a full map (121 rooms with texture, roads,
// trails, walls, doors and diagonals) at zoom 9 and zoom 21; one animation frame (a step and the
// view painted with the compass up); and a walker's queue of ten maps drained tick by tick, with
// the slowest tick and the number of ticks it took as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "client/drawing/glyph_font.h"
#include "client/widgets/automap/automap_state.h"
#include "client/widgets/automap/map_painter.h"
#include "client/widgets/automap/terrain_table.h"
#include "core/log.h"

namespace {

char code_char(int v) { return static_cast<char>(64 + v); }

// A busy map text: every room present, a road through the middle row, trails, walls every few
// edges, doors, open diagonals here and there, stars and stair markers.
std::string busy_map_text(char slide, int variant) {
  std::string out(1, slide);
  for (int y = 0; y <= 22; y += 2) {
    for (int x = 1; x <= 21; x += 2) out += code_char((x * 7 + y * 3 + variant) % 5);
    out += '\n';
  }
  for (int y = 1; y <= 21; y += 2) {
    for (int x = 0; x <= 22; x += 2) out += code_char((x * 5 + y + variant) % 5);
    out += '\n';
  }
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 0; y <= 22; y += 2) {
      for (int x = 0; x <= 22; x += 2) out += code_char((x + y + pass + variant) % 3 == 0 ? 0 : 4);
      out += '\n';
    }
  for (int y = 1; y <= 21; y += 2) {
    for (int x = 1; x <= 21; x += 2) {
      int marks = y == 11 ? 2 : (x == 11 ? 4 : 0);
      if ((x + y + variant) % 11 == 0) marks |= 1;
      if ((x * y + variant) % 13 == 0) marks |= 8 | 16;
      out += code_char((x + y + variant) % 6);
      out += code_char(marks);
      out += code_char(1 + (x * 3 + y * 5 + variant) % 60);
      out += code_char(0);
    }
    out += '\n';
  }
  return out;
}

void set_table(automap_state& map) {
  const terrain_table_entry t[] = {{0x8c8c84, 0, 0xa0a098, 0x707068}, {0x4f8f2f, 0, 0x5fa03a, 0x3f7f25},
                                   {0x1f5f1f, 0, 0x2f6f2f, 0x104010}, {0x2f5fbf, 0, 0x4070d0, 0x204fa0},
                                   {0x8f7f4f, 0, 0xa08f5f, 0x7f6f3f}, {0xa0784f, 0, 0, 0}};
  map.terrain().replace(t, 6);
}

void BM_redraw_map(benchmark::State& state) {
  debug_level = 0;
  automap_state map(static_cast<int>(state.range(0)));
  set_table(map);
  map.logged_in = [] { return true; };
  std::string text = busy_map_text('@', 0);
  map.display_socket_data(text.data(), static_cast<int>(text.size()));
  for (auto _ : state) {
    map.redraw_map();
    benchmark::DoNotOptimize(map.map_bitmap().pixel(100, 100));
  }
  state.SetLabel("zoom " + std::to_string(map.zoom()));
}
BENCHMARK(BM_redraw_map)->Arg(9)->Arg(21)->Unit(benchmark::kMicrosecond);

void BM_animation_frame(benchmark::State& state) {
  debug_level = 0;
  automap_state map(9);
  set_table(map);
  map.logged_in = [] { return true; };
  map.random_1_to_3 = [] { return 1; };
  map.set_exits(1 | 4 | 16 | 256);
  auto font = make_block_font(7, 12);
  krel_bitmap view(map.view_size(), map.view_size());
  std::string text = busy_map_text('A', 0);
  map.display_socket_data(text.data(), static_cast<int>(text.size()));
  map.pointer_entered();
  map.pointer_moved(map.view_size() / 2, 4);
  for (auto _ : state) {
    if (!map.animation_running()) map.wall_bump(0);
    map.animation_step();
    paint_automap_view(map, view, font->glyphs());
    benchmark::DoNotOptimize(view.pixel(10, 10));
  }
}
BENCHMARK(BM_animation_frame)->Unit(benchmark::kMicrosecond);

// This thread's processor time, so a tick is not charged for time other processes had the core.
double thread_cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Ten maps arrive at once (a player walking quickly); every tick is a step and a repaint, and a
// tick that applies the next map includes its redraw. The slowest tick must stay well inside
// the 20 ms main timer (4 ms is the budget); the counters show it (processor time) and how many ticks the queue took.
void BM_queue_of_ten_drains(benchmark::State& state) {
  debug_level = 0;
  auto font = make_block_font(7, 12);
  double slowest_us = 0, ticks_total = 0, max_speed_up = 0;
  for (auto _ : state) {
    automap_state map(9);
    set_table(map);
    map.logged_in = [] { return true; };
    map.random_1_to_3 = [] { return 2; };
    krel_bitmap view(map.view_size(), map.view_size());
    for (int i = 0; i < 10; ++i) {
      std::string text = busy_map_text(static_cast<char>('A' + i % 8), i);
      map.queue_socket_data(text.data(), static_cast<int>(text.size()));
    }
    int ticks = 0;
    while (map.animation_running() && ticks < 10000) {
      const double start = thread_cpu_us();
      map.animation_step();
      paint_automap_view(map, view, font->glyphs());
      const double us = thread_cpu_us() - start;
      slowest_us = std::max(slowest_us, us);
      max_speed_up = std::max(max_speed_up, static_cast<double>(map.queue_speed_up()));
      ++ticks;
    }
    ticks_total += ticks;
  }
  state.counters["ticks_per_queue"] = ticks_total / static_cast<double>(state.iterations());
  state.counters["slowest_tick_us"] = slowest_us;
  state.counters["max_speed_up"] = max_speed_up;
}
BENCHMARK(BM_queue_of_ten_drains)->Unit(benchmark::kMillisecond);

}  // namespace
