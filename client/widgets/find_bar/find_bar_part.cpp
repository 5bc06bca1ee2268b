/*
 * Connects the find bar window and its model to the main window. The main output's find request
 * opens the bar. The layout pass gives the bar room above the command line only while the model is
 * open. Escape closes the model, lays the window out again and returns the keyboard. Without a
 * main output window the bar has no scrollback and nothing opens it.
 */
#include "client/widgets/find_bar/find_bar_part.h"

#include <wx/frame.h>

#include "client/display/textctrl_window.h"
#include "client/layout/main_window_layout.h"
#include "client/widgets/find_bar/find_bar_layout.h"
#include "client/widgets/find_bar/find_bar_window.h"
#include "core/log.h"

namespace {

class find_bar_part : public main_window_part {
 public:
  void create(main_window_services& services) override {
    services_ = &services;
    window_ = new krel_find_bar(&services.frame(), model_);
    // It stays hidden until a layout pass with the bar open shows it.
    window_->Hide();
    window_->closed = [this] { bar_closed(); };
    display_ = services.main_output_window();
    if (display_) {
      model_.set_scrollback(&display_->model());
      display_->find_requested = [this] { open(); };
    }
  }

  void describe_for_layout(layout_parts& parts) override { request_ = parts.add(find_bar_layout(model_.is_open())); }
  void apply_layout(const layout_result& result) override {
    const layout_rect r = result.of(request_);
    if (!r.shown) {
      window_->Hide();
      return;
    }
    window_->SetSize(r.x, r.y, r.width, r.height);
    window_->Show();
  }

  // Matches also arrive with new text.
  void after_main_loop() override {
    if (model_.is_open()) window_->refresh_status();
  }

  void release() override {
    // Unhooking keeps the display from calling into this part after release.
    if (display_) display_->find_requested = nullptr;
    model_.set_scrollback(nullptr);
    display_ = nullptr;
  }

 private:
  void open() {
    if (debug_level > 2) log_printf("find_bar_part::open()\n");
    if (!model_.is_open()) {
      // Opening the model before layout_now lets that pass show the bar before the keyboard moves
      // into it.
      model_.open();
      services_->layout_now();
    }
    window_->focus_search();
  }
  void bar_closed() {
    services_->layout_now();
    services_->transfer_focus_main(window_);
  }

  main_window_services* services_ = nullptr;
  krel_find_bar* window_ = nullptr;  // owned by the frame
  krel_main_ansi_display* display_ = nullptr;
  find_bar_model model_;
  int request_ = -1;  // the index of the bar's request in the last layout pass
};

}  // namespace

std::unique_ptr<main_window_part> make_find_bar_part() { return std::make_unique<find_bar_part>(); }
