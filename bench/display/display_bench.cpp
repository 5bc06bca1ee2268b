// Figures for the scrollback: how fast coloured game text is taken in (no painting), how much
// memory a stored line costs, and how long a full 1920 x 1080 repaint takes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "client/display/ansi_interpreter.h"
#include "core/log.h"

namespace {

// MUD-like text: ~75-byte lines with a colour change about every 18 bytes.
std::string mud_text(size_t bytes, size_t* lines) {
  // The words and colours are cycled in order with % 19 and % 6, so the same byte count always
  // yields the same text.
  static const char* words[] = {"the", "orc", "swings", "his", "axe", "at", "you", "and", "misses", "gold",
                                "coins", "lie", "here", "a", "torch", "flickers", "north", "south", "exits:"};
  static const char* colours[] = {"\x1b[31m", "\x1b[1m\x1b[32m", "\x1b[0m", "\x1b[33m", "\x1b[36m", "\x1b[22m\x1b[35m"};
  std::string out;
  size_t w = 0, c = 0, since_colour = 0, line_length = 0;
  *lines = 0;
  while (out.size() < bytes) {
    std::string word = words[w++ % 19];
    word += ' ';
    out += word;
    since_colour += word.size();
    line_length += word.size();
    // A colour escape follows once at least 18 bytes of words have been written since the last
    // one, so colour runs are roughly 18 bytes long.
    if (since_colour >= 18) {
      out += colours[c++ % 6];
      since_colour = 0;
    }
    // A line ends once at least 70 bytes of words have been written. line_length excludes the
    // escape bytes, so each line carries more raw bytes than that.
    if (line_length >= 70) {
      out += "\r\n";
      line_length = 0;
      ++*lines;
    }
  }
  // The loop only stops after passing the target, so the text can overshoot by one word and an
  // escape, and it may end mid-line.
  return out;
}

void BM_ingest_coloured_text(benchmark::State& state) {
  debug_level = 0;
  auto font = make_block_font(8, 14);
  krel_textctrl_model control;
  control.set_font(font.get());
  // 80 columns of 8-pixel glyphs plus 20 pixels.
  control.set_client_size(80 * 8 + 20, 600);
  krel_ansi_interpreter display(control);
  size_t lines = 0;
  // 8 MiB of text (8 << 20 bytes), fed in 4096-byte pieces.
  const std::string text = mud_text(8 << 20, &lines);
  for (auto _ : state) {
    // Clearing runs untimed, so each iteration measures ingesting into an empty scrollback.
    state.PauseTiming();
    display.clear_all();
    state.ResumeTiming();
    for (size_t at = 0; at < text.size(); at += 4096) {
      size_t n = std::min<size_t>(4096, text.size() - at);
      display.xdisplay_ansi_text(text.data() + at, int(n));
    }
    benchmark::DoNotOptimize(control.current_line());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  // kIsRate divides the total line count by elapsed time, giving lines a second.
  state.counters["lines/s"] = benchmark::Counter(double(lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ingest_coloured_text)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_memory_per_stored_line(benchmark::State& state) {
  debug_level = 0;
  auto font = make_block_font(8, 14);
  const int count = 1000000;
  // 80 characters in three colour runs per line.
  std::string line = "\x1b[31m" + std::string(27, 'r') + "\x1b[32m" + std::string(27, 'g') + "\x1b[34m" +
                     std::string(26, 'b') + "\n";
  for (auto _ : state) {
    // uordblks is the number of bytes currently allocated through malloc. The difference between
    // the two readings is the heap growth of the control and the interpreter together.
    size_t heap_before = mallinfo2().uordblks;
    auto control = std::make_unique<krel_textctrl_model>();
    control->set_font(font.get());
    control->set_client_size(100 * 8, 600);
    auto display = std::make_unique<krel_ansi_interpreter>(*control);
    for (int i = 0; i < count; ++i) display->xdisplay_ansi_text(line.data(), int(line.size()));
    // Commits whatever the interpreter still holds before the store and the heap are measured.
    display->commit_pending_text();
    size_t heap_after = mallinfo2().uordblks;
    // Both per-line figures divide a total by 1,000,000 lines of 80 characters plus three escapes
    // and a newline.
    state.counters["scrollback_B/line"] = double(control->stored_bytes()) / count;
    state.counters["heap_B/line"] = double(heap_after - heap_before) / count;
    state.counters["lines"] = double(control->render_line_count());
  }
}
// One iteration, since each builds a million-line store and the counters describe that single
// build.
BENCHMARK(BM_memory_per_stored_line)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_full_repaint_1920x1080(benchmark::State& state) {
  debug_level = 0;
  auto font = make_block_font(7, 14);
  krel_textctrl_model control;
  control.set_font(font.get());
  control.set_scroll_bar_width(16);
  control.set_client_size(1920, 1080);
  krel_ansi_interpreter display(control);
  size_t lines = 0;
  std::string text = mud_text(1 << 20, &lines);
  // One MiB of game text is loaded once, before timing starts.
  display.xdisplay_ansi_text(text.data(), int(text.size()));
  krel_bitmap bitmap(1920, 1080);
  for (auto _ : state) {
    // Forces render to draw the whole 1920 x 1080 area each iteration rather than only changed
    // parts.
    control.request_full_repaint();
    control.render(bitmap);
    benchmark::DoNotOptimize(bitmap.row(500)[500]);
  }
}
BENCHMARK(BM_full_repaint_1920x1080)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The pause a display takes when it passes its history limit and gives back its older half: the
// write that crosses the limit, with the default limit, for game text (arg 0) and for text that
// comes in 256 KB lines without a line feed (arg 1).
void BM_history_limit_drop(benchmark::State& state) {
  debug_level = 0;
  auto font = make_block_font(8, 14);
  size_t lines = 0;
  // Arg 1 uses 256 KB of 'y' with no line feed; arg 0 uses 1 MiB of game text with line ends.
  const std::string chunk = state.range(0) ? std::string(256 * 1024, 'y') : mud_text(1 << 20, &lines);
  for (auto _ : state) {
    state.PauseTiming();
    auto control = std::make_unique<krel_textctrl_model>();
    control->set_font(font.get());
    control->set_client_size(100 * 8, 600);
    auto display = std::make_unique<krel_ansi_interpreter>(*control);
    const size_t limit = display->history_limit();
    // Fills the display untimed until two more chunks would reach the limit, so the timed writes
    // start close to it.
    while (display->recorded_text_bytes() + 2 * chunk.size() < limit)
      display->xdisplay_ansi_text(chunk.data(), int(chunk.size()));
    size_t before = display->recorded_text_bytes();
    state.ResumeTiming();
    // Stops after the first write that leaves fewer recorded bytes than before, which is the write
    // during which the older half was given up.
    while (display->recorded_text_bytes() >= before)
      display->xdisplay_ansi_text(chunk.data(), int(chunk.size()));
    state.PauseTiming();
    // Tearing down the large display stays out of the timing.
    control.reset();
    display.reset();
    state.ResumeTiming();
  }
}
// Two iterations, since each one fills a display up to its history limit.
BENCHMARK(BM_history_limit_drop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
