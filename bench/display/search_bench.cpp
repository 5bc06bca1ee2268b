// Figures for the scrollback search: one word sought case-insensitively in a 1,000,000-line
// scrollback where it appears once, far back, and a common word that matches on about every other line.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "client/display/textctrl_model.h"
#include "core/log.h"

namespace {

// 1,000,000 wrapped lines of varied MUD-like text (about 60 bytes each); the word sought is on
// line 1000. text_bytes: the size of the text stored.
krel_textctrl_model& million_line_scrollback(size_t* text_bytes = nullptr) {
  static size_t stored = 0;
  static std::unique_ptr<krel_prerendered_font> font = make_block_font(8, 14);
  static krel_textctrl_model* control = [] {
    debug_level = 0;
    auto* c = new krel_textctrl_model;
    c->set_font(font.get());
    c->set_client_size(80 * 8, 600);
    static const char* words[] = {"the", "orc", "swings", "his", "Axe", "at", "you", "and", "misses", "gold",
                                  "coins", "lie", "here", "a", "torch", "flickers", "North", "south", "exits:"};
    std::string chunk;
    for (int line = 0; line < 1000000; ++line) {
      std::string text = "[" + std::to_string(line) + "] ";
      for (int w = 0; text.size() < 56; ++w) {
        text += words[(line * 7 + w * 3) % 19];
        text += ' ';
      }
      if (line == 1000) text += "Wyvern";
      chunk += text + "\n";
      if (chunk.size() > 65536) {
        c->append_text(chunk.data(), chunk.size());
        stored += chunk.size();
        chunk.clear();
      }
    }
    c->append_text(chunk.data(), chunk.size());
    stored += chunk.size();
    return c;
  }();
  if (text_bytes) *text_bytes = stored;
  return *control;
}

void BM_search_1000000_lines_for_a_word(benchmark::State& state) {
  size_t text_bytes = 0;
  krel_textctrl_model& control = million_line_scrollback(&text_bytes);
  for (auto _ : state) {
    size_t found = control.find("wyvern");
    if (found != 1) state.SkipWithError("the word was not found once");
    benchmark::DoNotOptimize(found);
  }
  state.counters["lines"] = double(control.render_line_count());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text_bytes));
}
BENCHMARK(BM_search_1000000_lines_for_a_word)->Unit(benchmark::kMillisecond);

// A short common word: the cost of collecting half a million matches.
void BM_search_1000000_lines_for_a_common_word(benchmark::State& state) {
  krel_textctrl_model& control = million_line_scrollback();
  for (auto _ : state) {
    size_t found = control.find("the");
    benchmark::DoNotOptimize(found);
  }
  state.counters["matches"] = double(control.match_count());
}
BENCHMARK(BM_search_1000000_lines_for_a_common_word)->Unit(benchmark::kMillisecond);

}  // namespace
