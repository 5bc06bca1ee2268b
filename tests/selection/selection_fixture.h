// A scrollback model with a fixed-width font: cells 8 x 16, a 10-character window 80 pixels wide,
// 4 rows 64 pixels high (no scroll bar, no frame), and a host that records what the mouse code
// asks of the window.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/display/selection_controller.h"
#include "client/display/textctrl_model.h"

struct recording_selection_host : krel_selection_host {
  std::vector<std::string> clipboard;  // every copy, in order
  std::vector<std::string> urls;
  int middle_clicks = 0, captures = 0, releases = 0, repaints = 0;
  void copy_to_clipboard(const std::string& text) override { clipboard.push_back(text); }
  void url_clicked(const char* url) override { urls.push_back(url); }
  void middle_button_clicked() override { ++middle_clicks; }
  void capture_mouse() override { ++captures; }
  void release_mouse() override { ++releases; }
  void repaint() override { ++repaints; }
};

struct selection_fixture : ::testing::Test {
  static constexpr int cell_width = 8, line_height = 16, width = 80, height = 64;
  std::unique_ptr<krel_prerendered_font> font = make_block_font(cell_width, line_height);
  krel_textctrl_model model;
  recording_selection_host host;
  krel_selection_controller controller{model, host};

  void SetUp() override {
    model.show_scroll_bar(false);
    model.set_font(font.get());
    model.set_client_size(width, height);
  }
  // Pixel y of the middle of the display line `line` as the view stands (bottom-anchored).
  int y_of(int line) const { return height - line_height + (line - model.view_line()) * line_height + line_height / 2; }
  // Pixel x of the middle of character `offset`.
  static int x_of(int offset) { return offset * cell_width + cell_width / 2; }
  std::string lines() const {
    std::string text;
    for (size_t i = 0; i < model.render_line_count(); ++i) text += model.line_text(int(i)) + "|";
    return text;
  }

  using kind = krel_mouse_input::kind;
  void mouse(kind what, int x, int y, bool left = false) {
    krel_mouse_input in;
    in.what = what;
    in.x = x;
    in.y = y;
    in.left_held = left;
    controller.mouse_event(in);
  }
  void press(int x, int y) { mouse(kind::left_down, x, y, true); }
  void drag(int x, int y) { mouse(kind::motion, x, y, true); }
  void release(int x, int y) { mouse(kind::left_up, x, y, false); }
  std::string last_copy() const { return host.clipboard.empty() ? "<nothing>" : host.clipboard.back(); }
};
