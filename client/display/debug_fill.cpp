// "//debugfill": a stress test that writes 20000 random coloured lines straight into the text
// control, bypassing the render list.
#include <cstdint>
#include <cstdio>
#include <string>

#include "client/display/ansi_interpreter.h"
#include "core/log.h"

namespace {

// 1..n, like the foundation's random_range; each fill draws the same filler text.
int random_range(uint64_t& state, int n) {
  // Performs one 64-bit linear congruential step. Bits 33 and up are reduced mod n and shifted to
  // 1..n. An n of 0 or less still advances the state but returns 0.
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return n <= 0 ? 0 : int((state >> 33) % uint64_t(n)) + 1;
}

}  // namespace

void krel_ansi_interpreter::debug_fill() {
  // The seed is fixed, so every fill writes the same words in the same colours.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto channel = [&state] { return random_range(state, 256) - 1; };
  long characters = 0;
  std::string word;
  for (int line = 0; line < 20000; ++line) {
    int words = random_range(state, 50);
    for (int w = 0; w < words; ++w) {
      int n = random_range(state, 10);
      word.clear();
      // Counts down from 'a'+n to 'b', giving n letters: n = 3 writes "dcb". That is why
      // characters adds n+1, counting the space.
      for (char c = char('a' + n); c >= 'b'; --c) word += c;
      word += ' ';
      const int fr = channel(), fg = channel(), fb = channel();
      const int br = channel(), bg = channel(), bb = channel();
      // Every word gets its own random foreground and background.
      control_.set_colors(krel_rgb(fr, fg, fb), krel_rgb(br, bg, bb));
      control_.append_text(word.c_str());
      characters += n + 1;
    }
    control_.append_text("\n");
  }
  char text[128];
  // The count leaves out the newlines, and kb is characters / 1000.
  std::snprintf(text, sizeof text, "%d characters written (%d kb).\n", int(characters), int(characters / 1000));
  control_.append_text(text);
  // Record sizes and the run count are logged only above debug level 0.
  if (debug_level > 0) {
    log_printf("size of krel_textctrl_chunk        %5d\n", int(sizeof(krel_textctrl_model::run)));
    log_printf("size of krel_textctrl_render_line  %5d\n", int(sizeof(krel_textctrl_model::render_line)));
    log_printf("size of wxString                   %5d\n", int(sizeof(std::string)));
    log_printf("size of krel_render_list           %5d\n", int(sizeof(krel_render_list::entry)));
    log_printf("entries in render list   %8d\n", int(control_.run_count()));
  }
}
