/*
 * Tests log export by feeding ANSI bytes into an interpreter backed by a text-control model with a
 * block font, then writing that display as an HTML page or as plain text and checking the bytes.
 * Each fixture test gets its own temporary folder, made in SetUp and removed in TearDown. captured
 * writes through a stdio FILE into that folder and reads the file back, and body cuts out the text
 * between the page header and footer. The remaining tests check the colour-class lookup, and
 * save_log_file replacing an older file or failing without leaving anything behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "client/display/ansi_interpreter.h"
#include "client/display/log_export.h"
#include "client/display/palettes.h"
#include "client/drawing/glyph_font.h"

namespace {

// Binary mode keeps newlines byte for byte for exact comparison; a file that cannot be opened
// reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Members are built in declaration order, so control exists before display takes a reference to
// it; the font only reaches the control in SetUp.
struct log_fixture : ::testing::Test {
  std::unique_ptr<krel_prerendered_font> font = make_block_font(8, 16);
  krel_textctrl_model control;
  krel_ansi_interpreter display{control};
  std::string dir;

  void SetUp() override {
    control.set_font(font.get());
    control.set_client_size(800, 400);
    // mkdtemp rewrites the XXXXXX in place, so the buffer must be writable; the ASSERT ends the
    // test if no folder was made.
    char pattern[] = "/tmp/log_export_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Counts the folder's entries, which shows whether a save left a temporary file behind.
  size_t files_in_dir() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
  }
  // The byte count is passed explicitly rather than relying on a terminator.
  void ansi(const std::string& bytes) { display.xdisplay_ansi_text(bytes.data(), int(bytes.size())); }

  std::string captured(bool html) {
    std::string path = dir + "/captured";
    // The file is closed before reading it back, so everything the writer buffered is on disk.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_TRUE(html ? write_html_log(f, display) : write_plain_log(f, display));
    std::fclose(f);
    return read_file(path);
  }
  // The page's body between the header and the footer.
  std::string body(const std::string& page) {
    // rfind takes the last footer, so text that happens to contain the footer cannot end the body
    // early.
    size_t start = page.find("<body><pre><tt>\n");
    size_t end = page.rfind("\n</tt></pre></body>\n</html>\n");
    EXPECT_NE(start, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    start += std::strlen("<body><pre><tt>\n");
    return page.substr(start, end - start);
  }
};

// The table shows flag 4 adding a "b" prefix and flag 8 adding a "d" prefix, with 12 giving "b";
// code 0 reads as white, and codes outside '1'..'7' give "bogus".
TEST(render_get_html_color, class_follows_code_and_brightness_not_rgb) {
  struct row {
    int code, flags;
    const char* expected;
  };
  const row rows[] = {
      {0, 0, "white"},     {'7', 0, "white"},  {'7', 4, "bwhite"},  {'7', 8, "dwhite"}, {'1', 0, "red"},
      {'1', 4, "bred"},    {'2', 8, "dgreen"}, {'3', 0, "yellow"},  {'4', 4, "bblue"},  {'5', 0, "purple"},
      {'6', 8, "dcyan"},   {'6', 12, "bcyan"},  // bright wins over dim
      {'6', 1, "cyan"},    {'6', 2, "cyan"},    // reverse video and blink keep the normal class
      {'8', 0, "bogus"},   {'0', 0, "bogus"},   {-1, 4, "bogus"},
  };
  for (const row& r : rows) EXPECT_STREQ(render_get_html_color(r.code, r.flags), r.expected) << r.code << "/" << r.flags;
}

// With nothing shown, the body between the pre/tt tags is a single newline.
TEST_F(log_fixture, empty_list_gives_header_then_footer_with_hash_colours) {
  std::string page = captured(true);
  EXPECT_EQ(page.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n<title>Brindlemark Logfile - ", 0), 0u);
  EXPECT_NE(page.find("</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" >\n<style type=\"text/css\">\n"
                      "body     {background-color:#000000}\n.dwhite  {color:#"),
            std::string::npos);
  EXPECT_NE(page.find("</style>\n</head>\n<body><pre><tt>\n\n</tt></pre></body>\n</html>\n"), std::string::npos);
  // 21 classes, each with a colour a browser understands.
  const ansi_palette& p = palette_for_mode(0);
  const char* names[] = {"dwhite", "white", "bwhite", "dred", "red", "bred", "dyellow", "yellow", "byellow",
                         "dgreen", "green", "bgreen", "dcyan", "cyan", "bcyan", "dblue", "blue", "bblue",
                         "dpurple", "purple", "bpurple"};
  // Each rule is ".name" padded to nine characters, then the mode-0 palette colour at the same
  // index, so the names must follow palette order: for example ".white   {color:#...}" for index
  // 1.
  for (int i = 0; i < 21; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%-9s{color:#%06x}\n", (std::string(".") + names[i]).c_str(), unsigned(p.colour[i].packed()));
    EXPECT_NE(page.find(line), std::string::npos) << line;
  }
  // The title's time is in the C library's ctime layout: "Sun Dec 13 07:21:06 2026".
  size_t t = page.find("Logfile - ") + 10;
  std::string when = page.substr(t, page.find("</title>") - t);
  // 24 is ctime's length once its trailing newline is dropped.
  EXPECT_EQ(when.size(), 24u) << when;
}

// The display switches to palette 1, yet the style sheet still takes index 1 from palette 0.
TEST_F(log_fixture, the_style_sheet_is_the_default_palette_whatever_the_display_used) {
  display.set_palette(palette_for_mode(1));
  ansi("\x1b[31mred\n");
  std::string page = captured(true);
  char white[32];
  std::snprintf(white, sizeof white, ".white   {color:#%06x}", unsigned(palette_for_mode(0).colour[1].packed()));
  EXPECT_NE(page.find(white), std::string::npos);
}

TEST_F(log_fixture, runs_become_spans_with_escaped_markup) {
  // Bold plus red yields class bred, and the markup characters are escaped; the dim green run is
  // still open when the page is written but appears anyway.
  ansi("plain \x1b[1m\x1b[31m<b>&\x1b[0m\x1b[2m\x1b[32m dim\n");  // the last run is still being collected
  std::string page = captured(true);
  EXPECT_EQ(body(page),
            "<span class=\"white\">plain </span><span class=\"bred\">&lt;b&gt;&amp;</span>"
            "<span class=\"dgreen\"> dim\n</span>");
}

// Plain text drops the escape sequences, leaves <&> unescaped and writes the last line without
// adding a newline.
TEST_F(log_fixture, plain_log_is_the_text_as_shown_in_order) {
  ansi("one \x1b[33mtwo\x1b[0m\nthree <&>\nfour");  // an unterminated last line too
  EXPECT_EQ(captured(false), "one two\nthree <&>\nfour");
}

TEST_F(log_fixture, after_clear_only_later_text_is_saved) {
  ansi("before\n");
  // clear_all discards the earlier line, so only text shown after it is saved.
  display.clear_all();
  ansi("after\n");
  EXPECT_EQ(captured(false), "after\n");
}

TEST_F(log_fixture, save_replaces_an_older_log_and_leaves_no_temporary_file) {
  std::string path = dir + "/log.html";
  { std::ofstream(path) << "an older log"; }
  ansi("\x1b[36mcyan text\n");
  std::string error;
  // A return of 1 means the save succeeded; on failure the error string carries the reason,
  // printed here.
  ASSERT_EQ(save_log_file(path.c_str(), log_format::html, display, &error), 1) << error;
  std::string page = read_file(path);
  EXPECT_NE(page.find("<span class=\"cyan\">cyan text\n</span>"), std::string::npos);
  EXPECT_EQ(page.find("an older log"), std::string::npos);
  ASSERT_EQ(save_log_file(path.c_str(), log_format::plain, display, &error), 1) << error;
  EXPECT_EQ(read_file(path), "cyan text\n");
  // Only the log itself is left in the folder.
  EXPECT_EQ(files_in_dir(), 1u);
}

// Both failures return 0 and fill the error string.
TEST_F(log_fixture, failed_save_leaves_the_older_log_untouched) {
  ansi("new text\n");
  std::string error;
  // A missing folder: nothing can be created there.
  EXPECT_EQ(save_log_file((dir + "/missing/log.txt").c_str(), log_format::plain, display, &error), 0);
  EXPECT_FALSE(error.empty());
  // The name is taken by a folder: the log is written but cannot replace it; nothing is left
  // behind, and what held the name is unchanged.
  std::string taken = dir + "/taken";
  ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
  { std::ofstream(taken + "/inside") << "older"; }
  // The folder at the target name cannot be replaced; the written file is removed, so files_in_dir
  // counts only the "taken" folder itself.
  EXPECT_EQ(save_log_file(taken.c_str(), log_format::plain, display, &error), 0);
  EXPECT_NE(error.find("unable to replace"), std::string::npos) << error;
  EXPECT_EQ(read_file(taken + "/inside"), "older");
  EXPECT_EQ(files_in_dir(), 1u);
}

}  // namespace
