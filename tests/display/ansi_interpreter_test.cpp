/*
 * Tests krel_ansi_interpreter as it drives a krel_textctrl_model. Bytes go in through
 * xdisplay_ansi_text or xdisplay_tilde_text, and escape or tilde codes change the colour and
 * attributes of the text that follows. Text collects in a pending run until commit_pending_text
 * adds it to the render list. Most tests check both sides: the recorded entries, which saved logs
 * and resumes after a suspend replay, and the lines and coloured pieces the control shows. Notices
 * are read back through log_capture, and further tests cover history trimming, the process_line
 * hook, suspend and resume, and palette changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/display/ansi_interpreter.h"
#include "log_capture.h"

namespace {

// The colour of code '7', which the display starts in and returns to after a reset.
constexpr krel_rgb normal_white = krel_rgb::from_hex(0xa0a0a0);

struct display_fixture : ::testing::Test {
  // Every test gets the same block font and client size, so line wrapping and line counts repeat
  // from run to run.
  std::unique_ptr<krel_prerendered_font> font = make_block_font(8, 16);
  krel_textctrl_model control;
  // Declared after control, so control is already constructed when the interpreter takes a
  // reference to it.
  krel_ansi_interpreter display{control};

  void SetUp() override {
    control.set_font(font.get());
    control.set_client_size(800, 400);
  }
  void ansi(const std::string& bytes) { display.xdisplay_ansi_text(bytes.data(), int(bytes.size())); }
  void tilde(const std::string& bytes) { display.xdisplay_tilde_text(bytes.data(), int(bytes.size())); }
  // Commits the run being collected so the render list is complete.
  void settle() { display.commit_pending_text(); }
  // Flattens the render list into text and packed colour pairs. The flags and code arguments are
  // ignored here; split_input_test compares them.
  std::vector<std::pair<std::string, uint32_t>> entries() {
    std::vector<std::pair<std::string, uint32_t>> out;
    display.for_each_recorded(
        [&](const char* t, int n, krel_rgb c, int, int) { out.emplace_back(std::string(t, size_t(n)), c.packed()); });
    return out;
  }
  // Ends every render line with "|". An empty current line after a newline therefore shows as a
  // trailing "||", as in "before||".
  std::string all_text() {
    std::string text;
    for (size_t i = 0; i < control.render_line_count(); ++i) text += control.line_text(int(i)) + "|";
    return text;
  }
};

TEST_F(display_fixture, starts_in_normal_white_with_a_border) {
  EXPECT_EQ(display.attribute_flags(), 0);
  EXPECT_EQ(display.color_code(), '7');
  EXPECT_EQ(control.foreground, normal_white);
  EXPECT_TRUE(control.border_enabled);
}

struct sgr_case {
  const char* name;
  std::string input;
  std::string shown;
  uint32_t colour;
};

TEST_F(display_fixture, escape_sequences_set_the_colour_of_following_text) {
  // Each case starts from clear_all, and only the last entry and last piece are checked, so
  // earlier text such as the red "x" does not matter. A semicolon ends the sequence, and "31m" is
  // then shown as text in the unchanged white.
  const sgr_case cases[] = {
      {"bracket_reset", "\x1b[31mx\x1b[mHello", "Hello", 0xa0a0a0},
      {"zero_reset", "\x1b[31mx\x1b[0mHello", "Hello", 0xa0a0a0},
      {"bright_then_red", "\x1b[1m\x1b[31mHello", "Hello", 0xff5555},
      {"red_then_bright", "\x1b[31m\x1b[1mHello", "Hello", 0xff5555},
      {"dim_green", "\x1b[2m\x1b[32mHello", "Hello", 0x005500},
      {"bad_values_change_nothing", "\x1b[33m\x1b[30m\x1b[41mHello", "Hello", 0xaa8800},
      {"reverse_replaced_by_bright", "\x1b[34m\x1b[7m\x1b[1mHello", "Hello", 0x5050ff},
      {"22_clears_bright", "\x1b[1m\x1b[36m\x1b[22mHello", "Hello", 0x0080aa},
      {"semicolon_is_not_understood", "\x1b[1;31mHello", "31mHello", 0xa0a0a0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    display.clear_all();
    ansi(c.input);
    settle();
    auto e = entries();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.back().first, c.shown);
    EXPECT_EQ(e.back().second, c.colour);
    auto pieces = control.line_pieces(control.current_line());
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.back().text, c.shown);
    EXPECT_EQ(pieces.back().colour.packed(), c.colour);
  }
}

TEST_F(display_fixture, reverse_video_darkens_the_whole_background) {
  ansi("\x1b[7mX");
  // Reverse video darkens the whole control background, not just the piece. Bright after it takes
  // it back to black, matching the reverse_replaced_by_bright case.
  EXPECT_EQ(control.background(), krel_rgb(0x40, 0x40, 0x40));
  ansi("\x1b[1mY");
  EXPECT_EQ(control.background(), krel_rgb(0, 0, 0));
}

TEST_F(display_fixture, unknown_codes_are_logged_and_consumed) {
  // Level 2 is enough to capture these notices.
  log_capture log(2);
  ansi("a\x1b[1;31mb\x1b[30mc\x1bZd");
  EXPECT_TRUE(log.contains("xdisplay_ansi_text() - ignoring unhandled ansi code 59.\n"));
  EXPECT_TRUE(log.contains("error in krel_ansi_display::process_ansi_m_code() - bad value '48'.\n"));
  EXPECT_TRUE(log.contains("process_nonbracket_ansi_code() - got unhandled code 90.\n"));
  // Each bad sequence is consumed except the part after the semicolon, which leaves "a31mbcd".
  EXPECT_EQ(control.line_text(0), "a31mbcd");
}

TEST_F(display_fixture, byte_classes_of_text) {
  ansi(std::string("caf\xe9\r\x01\x7f!\x00x", 10));
  // The high byte shows as '.', while CR, the control byte, DEL and NUL are dropped.
  EXPECT_EQ(control.line_text(0), "caf.!x");
  ansi("A\x1b\nB\n");
  EXPECT_EQ(control.line_text(0), "caf.!xAB") << "ESC followed by LF loses the line break";
}

TEST_F(display_fixture, reset_sequence_scrolls_old_text_out_of_view) {
  ansi("\x1b[31mold\x1b" "c");
  EXPECT_EQ(display.color_code(), '7');
  // The reset returns the colour to code '7' and moves the current line to twice the visible count
  // plus one, so the old text leaves the view.
  EXPECT_EQ(control.current_line(), 2 * control.visible_line_count() + 1);
}

TEST_F(display_fixture, tilde_codes) {
  tilde("~RHello~~World~x");
  settle();
  auto e = entries();
  ASSERT_EQ(e.size(), 1u);
  // "~~" gives a single '~', and the unknown "~x" stays as written, tilde included, all in one red
  // entry.
  EXPECT_EQ(e[0].first, "Hello~World~x");
  EXPECT_EQ(e[0].second, 0xaa0000u);
  display.clear_all();
  tilde("~H~Gbright~O plain\x1b~\n");
  // ESC followed by '~' drops the ESC and shows the '~'. The newline after it still ends the line
  // with a hard break.
  EXPECT_EQ(control.line_text(0), "bright plain~");
  EXPECT_TRUE(control.line_hard_break(0));
  auto pieces = control.line_pieces(0);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].colour, krel_rgb::from_hex(0x55ff55));
  EXPECT_EQ(pieces[1].colour, normal_white);
}

TEST_F(display_fixture, long_runs_are_recorded_whole_in_pieces_and_shown_whole) {
  // The render list is what a saved log and a resume after suspend show: a run longer than the
  // collecting buffer must not lose its tail there.
  log_capture log(1);
  // 7000 plus 13000 bytes, split by a colour change, give 20000 characters to find again in both
  // views.
  std::string text = std::string(7000, 'x') + "\x1b[32m" + std::string(13000, 'g');
  ansi(text);
  settle();
  std::string recorded;
  for (const auto& [t, colour] : entries()) recorded += t;
  EXPECT_EQ(recorded, std::string(7000, 'x') + std::string(13000, 'g'));
  EXPECT_EQ(entries().back().second, krel_rgb::from_hex(0x00aa00).packed());
  size_t shown = 0;
  for (size_t i = 0; i < control.render_line_count(); ++i) shown += control.line_text(int(i)).size();
  EXPECT_EQ(shown, 20000u);
  EXPECT_FALSE(log.contains("overflow")) << log.text();
}

TEST_F(display_fixture, past_its_history_limit_a_display_gives_back_its_oldest_text) {
  log_capture log(1);
  // 2 << 20 is 2097152 bytes, the figure the trim notice quotes.
  const size_t limit = 2 << 20;
  display.set_history_limit(limit);
  auto write_lines = [&](int from, int to) {
    for (int i = from; i < to; ++i)
      ansi("\x1b[3" + std::to_string(1 + i % 6) + "mline " + std::to_string(i) + " of the history\n");
  };
  write_lines(0, 150000);
  control.scroll_up_lines(5);  // the player holds the view while the oldest text goes
  auto trims = [&] {
    size_t n = 0;
    for (size_t at = 0; (at = log.text().find("history limit", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  const size_t trims_before = trims();
  int written = 150000;
  while (trims() == trims_before) write_lines(written, written + 1000), written += 1000;
  settle();
  const size_t kept = display.recorded_text_bytes();
  EXPECT_LE(kept, limit);
  // After a trim, the text kept lies between a quarter of the limit and the whole limit.
  EXPECT_GE(kept, limit / 4);
  EXPECT_TRUE(log.contains("history limit of 2097152 bytes reached")) << log.text();
  // The window shows exactly what is recorded, in colour, newest text last.
  std::string recorded;
  for (const auto& [t, colour] : entries()) recorded += t;
  std::string shown;
  for (size_t i = 0; i < control.render_line_count(); ++i)
    shown += control.line_text(int(i)) + (control.line_hard_break(int(i)) ? "\n" : "");
  EXPECT_EQ(shown, recorded);
  EXPECT_NE(recorded.find("line " + std::to_string(written - 1) + " of the history\n"), std::string::npos);
  EXPECT_EQ(recorded.find("line 0 of"), std::string::npos);
  // The last render line is the empty current line after the final newline, so the newest written
  // line is the one before it.
  int last = int(control.render_line_count()) - 2;
  // Colours came along with the text: every sixth line has the same one.
  EXPECT_EQ(control.line_pieces(last)[0].colour, control.line_pieces(last - 6)[0].colour);
  EXPECT_NE(control.line_pieces(last)[0].colour, control.line_pieces(last - 1)[0].colour);
  EXPECT_EQ(control.line_text(control.view_line()), "line 149995 of the history")
      << "the held view stays on its text";
  ansi("after");
  EXPECT_EQ(control.line_text(int(control.render_line_count()) - 1), "after");
  EXPECT_TRUE(control.held());
  EXPECT_GE(control.view_line(), 0);
  EXPECT_LT(control.view_line(), control.current_line());
}

TEST_F(display_fixture, a_history_of_one_endless_line_keeps_its_newest_part) {
  display.set_history_limit(2 << 20);
  std::string chunk(64 * 1024, 'a');
  // 80 chunks of 64 KiB with no newline make one 5 MiB line. The first byte of each chunk changes
  // so that the chunks can be told apart.
  for (int i = 0; i < 80; ++i) {
    chunk[0] = char('0' + i % 64);
    ansi(chunk);
  }
  settle();
  EXPECT_GE(display.recorded_text_bytes(), size_t(512 * 1024));
  EXPECT_LE(display.recorded_text_bytes(), size_t(2 << 20));
  std::string recorded;
  for (const auto& [t, colour] : entries()) recorded += t;
  EXPECT_EQ(recorded.substr(recorded.size() - chunk.size()), chunk) << "the newest text stays";
  std::string shown;
  for (size_t i = 0; i < control.render_line_count(); ++i) shown += control.line_text(int(i));
  EXPECT_EQ(shown, recorded);
}

// A hook that writes back into its own display (a trigger echoing a line) gets its text shown,
// not handed to it again: otherwise every echo would trigger the next one.
TEST_F(display_fixture, text_the_hook_writes_is_shown_but_not_processed_again) {
  std::vector<std::string> lines;
  // The hook gets each line without its newline.
  display.process_line = [&](const char* l) {
    lines.push_back(l);
    display.write_text("echo\n");
  };
  ansi("one\ntwo\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_NE(all_text().find("echo"), std::string::npos) << all_text();
}

// The guard is each display's own: a hook that copies a line into another display still has that
// display's hook see it.
TEST_F(display_fixture, a_line_copied_into_another_display_reaches_that_displays_hook) {
  krel_textctrl_model other_control;
  other_control.set_font(font.get());
  other_control.set_client_size(800, 400);
  krel_ansi_interpreter other{other_control};
  std::vector<std::string> seen;
  other.process_line = [&](const char* l) { seen.push_back(l); };
  display.process_line = [&](const char* l) { other.write_text((std::string(l) + "\n").c_str()); };
  ansi("one\n");
  EXPECT_EQ(seen, std::vector<std::string>{"one"});
}

TEST_F(display_fixture, process_line_sees_complete_lines_and_the_held_prompt) {
  std::vector<std::string> lines;
  display.process_line = [&](const char* l) { lines.push_back(l); };
  ansi("one\ntw");
  ansi("o\nprompt> ");
  // "tw" and "o\n" arrive in two calls but reach the hook as one line. "prompt> " is held back
  // until flushed.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(display.has_partial_line());
  display.flush_partial_line();
  EXPECT_FALSE(display.has_partial_line());
  EXPECT_EQ(lines.back(), "prompt> ");

  display.process_line = nullptr;
  ansi("line\nprompt> ");
  EXPECT_TRUE(display.has_partial_line()) << "an open line is known without a hook";
  display.flush_partial_line();
  EXPECT_FALSE(display.has_partial_line());
  ansi("more\n");
  EXPECT_FALSE(display.has_partial_line());
}

TEST_F(display_fixture, suspend_and_resume_show_text_once_in_its_colours) {
  ansi("before\n");
  display.suspend_updates();
  ansi("\x1b[32mgreen\n\x1b[34mblue\x1b[35m");
  // Text written while suspended stays pending. The control shows only "before" and the empty line
  // after it.
  EXPECT_EQ(all_text(), "before||") << "nothing reaches the control while suspended";
  control.scroll_up_lines(1);
  display.resume_updates();
  EXPECT_EQ(all_text(), "before|green|blue|");
  EXPECT_EQ(control.line_pieces(1)[0].colour, krel_rgb::from_hex(0x00aa00));
  EXPECT_EQ(control.line_pieces(2)[0].colour, krel_rgb::from_hex(0x0000cc));
  // Resuming brings the view back to the current line, although it was scrolled up one line while
  // suspended.
  EXPECT_EQ(control.view_line(), control.current_line());
  ansi(" more");
  EXPECT_EQ(control.line_pieces(2).back().colour, krel_rgb::from_hex(0xaa00cc))
      << "a colour change made while suspended applies to text after resuming";
}

TEST_F(display_fixture, suspend_twice_and_resume_twice_are_errors) {
  log_capture log(2);
  ansi("a");
  display.suspend_updates();
  ansi("b");
  display.suspend_updates();
  display.resume_updates();
  display.resume_updates();
  EXPECT_TRUE(log.contains("Error in krel_ansi_display::suspend_updates(), updates already suspended.\n"));
  EXPECT_TRUE(log.contains("Error in krel_ansi_display::resume_updates(), updates not suspended.\n"));
  // Both repeated calls are logged as errors, yet "ab" is still shown, once.
  EXPECT_EQ(all_text(), "ab|");
}

TEST_F(display_fixture, clear_while_suspended_resumes_with_only_the_new_text) {
  ansi("old text\n");
  display.suspend_updates();
  display.clear_all();
  ansi("new");
  display.resume_updates();
  EXPECT_EQ(all_text(), "new|");
}

TEST_F(display_fixture, palette_mode_changes_only_future_text) {
  ansi("\x1b[31mred\n");
  display.set_palette(palette_for_mode(2));
  ansi("\x1b[1m\x1b[31mbright\n");
  // Text already written keeps its colour after the palette changes. Only the new bright red uses
  // the new palette.
  EXPECT_EQ(control.line_pieces(0)[0].colour, krel_rgb::from_hex(0xaa0000));
  EXPECT_EQ(control.line_pieces(1)[0].colour, krel_rgb::from_hex(0xff0000));
}

TEST_F(display_fixture, main_window_block_message) {
  // A client message as the main window writes one: back to the live end, the game's colours
  // dropped, then the text on a line of its own, prompts in bright yellow.
  auto block = [this](const char* text, bool bright) {
    // Goes back to the live end of the text before writing, which is why is_following holds
    // afterwards.
    control.follow_view();
    display.reset_colors();
    display.write_text("\n");
    if (bright) display.set_ansi_codes(1, 0x33);
    display.write_text(text);
    control.refresh_display();
  };
  ansi("\x1b[32mgame text");
  control.scroll_up_lines(1);
  block("Connecting...", true);
  block("plain", false);
  EXPECT_TRUE(control.is_following());
  EXPECT_EQ(all_text(), "game text|Connecting...|plain|");
  EXPECT_EQ(control.line_pieces(1)[0].colour, krel_rgb::from_hex(0xffff55));
  EXPECT_EQ(control.line_pieces(2)[0].colour, normal_white);
}

TEST_F(display_fixture, debug_fill_writes_straight_into_the_control) {
  log_capture log(1);
  display.debug_fill();
  std::string summary = control.line_text(control.current_line() - 1);
  EXPECT_NE(summary.find(" characters written ("), std::string::npos) << summary;
  EXPECT_TRUE(log.contains("entries in render list")) << log.text();
  // debug_fill bypasses the interpreter, writes at least 20000 lines, and writes a summary line
  // just above the current line.
  EXPECT_GE(control.render_line_count(), 20000u);
}

TEST_F(display_fixture, malformed_input_stays_bounded) {
  log_capture log(1);
  // Oversized numbers, huge runs of digits or semicolons, and NUL or DEL inside a sequence must
  // all be absorbed without harm.
  ansi("\x1b[2147483647m");
  ansi("\x1b[" + std::string(100000, '9') + "m");
  ansi("\x1b[" + std::string(100000, ';') + "m");
  ansi(std::string("\x1b[3\x00" "1m", 6));
  ansi("\x1b[3\x7f" "1m");
  ansi("\x1b");
  // An ESC at the end of one call and "[35m" at the start of the next still form one sequence, so
  // the colour becomes '5'.
  ansi("[35mok");
  EXPECT_EQ(display.color_code(), '5');
  EXPECT_NE(control.line_text(control.current_line()).find("ok"), std::string::npos);
}

}  // namespace
