// Splitting the received bytes anywhere must not change what is shown or recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/display/ansi_interpreter.h"

namespace {

// Records both views: the render list with colour, flags and code, and each control line as its
// coloured pieces.
struct outcome {
  std::vector<std::string> entries;
  std::vector<std::string> lines;
  bool operator==(const outcome&) const = default;
};

// Builds a new font, control and display on every call, so no state carries over from one feed to
// the next.
outcome feed(const std::string& input, bool tilde, const std::vector<size_t>& cuts) {
  auto font = make_block_font(6, 10);
  krel_textctrl_model control;
  control.set_font(font.get());
  // A narrow client area, so the sample's long line wraps.
  control.set_client_size(120, 100);
  krel_ansi_interpreter display(control);
  size_t from = 0;
  std::vector<size_t> points = cuts;
  // The end of the input is added as the last cut, so the final piece runs to the end. No cuts
  // means a single call.
  points.push_back(input.size());
  for (size_t to : points) {
    if (tilde) display.xdisplay_tilde_text(input.data() + from, int(to - from));
    else display.xdisplay_ansi_text(input.data() + from, int(to - from));
    from = to;
  }
  // Commits the last pending run so that both views are complete before they are read.
  display.commit_pending_text();
  outcome o;
  display.for_each_recorded([&](const char* t, int n, krel_rgb c, int f, int code) {
    o.entries.push_back(std::string(t, size_t(n)) + "@" + std::to_string(c.packed()) + "/" + std::to_string(f) + "/" +
                        std::to_string(code));
  });
  for (size_t i = 0; i < control.render_line_count(); ++i) {
    std::string line;
    for (const auto& p : control.line_pieces(int(i))) line += p.text + "@" + std::to_string(p.colour.packed()) + " ";
    o.lines.push_back(line);
  }
  return o;
}

// The sample mixes sequences that are easy to split wrongly: bright and reset, CR LF, a tab, a
// high byte, a control byte, reverse video, a wrapping run, ESC before a newline, an oversized
// number, and a reset followed by text.
const std::string ansi_sample =
    "\x1b[1m\x1b[31mThe red dragon\x1b[0m breathes\tfire at you!\r\n"
    "\x1b[33mA golden coin\x1b[1;32m lies here \xe9\x01.\n\x1b[7mrev\x1b[22m\x1b[36mcyan text that is long enough "
    "to wrap across the narrow window\x1b[m\n\x1b\n\x1b[99999999999m\x1b" "cX";
const std::string tilde_sample = "~RHello~~World~x ~H~Ybright yellow~O back\n~Cchannel ~ztext\x1b~\nend~";

TEST(split_input, every_single_cut_gives_the_same_result) {
  for (bool tilde : {false, true}) {
    const std::string& input = tilde ? tilde_sample : ansi_sample;
    outcome whole = feed(input, tilde, {});
    ASSERT_FALSE(whole.entries.empty());
    // Tries every single cut from 1 to size minus 1 and compares each result with the unsplit run.
    for (size_t cut = 1; cut < input.size(); ++cut) {
      SCOPED_TRACE(cut);
      ASSERT_EQ(feed(input, tilde, {cut}), whole);
    }
  }
}

TEST(split_input, byte_at_a_time_gives_the_same_result) {
  for (bool tilde : {false, true}) {
    const std::string& input = tilde ? tilde_sample : ansi_sample;
    std::vector<size_t> every;
    // A cut at every index feeds the input one byte per call.
    for (size_t i = 1; i < input.size(); ++i) every.push_back(i);
    EXPECT_EQ(feed(input, tilde, every), feed(input, tilde, {}));
  }
}

}  // namespace
