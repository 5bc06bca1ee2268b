#include "client/widgets/popups/popups_part.h"

#include <wx/frame.h>

#include <vector>

#include "client/config/tconfig.h"
#include "client/events/events.h"
#include "client/input/shortcut_table.h"
#include "client/layout/main_window_layout.h"
#include "client/widgets/popups/popup_windows.h"
#include "client/widgets/popups/popups_layout.h"

namespace {

class popups_part : public main_window_part {
 public:
  void create(main_window_services& window) override {
    window_ = &window;
    for (auto& key : popups_config_keys()) window.config().register_key(std::move(key));
    manager_ = std::make_unique<krel_popup_manager>(&window.frame(), window);
    window.offer_popup_displays(manager_.get());
    // Control 1 .. 9 and 0 open or close the popup with that button number while playing.
    if (shortcut_table* keys = window.shortcuts()) {
      for (int number = 1; number <= 10; ++number) {
        toggle_keys_.push_back(keys->add(shortcut_character(static_cast<char>('0' + number % 10), true, false, false),
                                          [this, number] {
                                            if (window_->current_play_state() == play_state::playing)
                                              manager_->toggle_window(number);
                                          }));
      }
    }
  }
  void attach(event_hub& events) override {
    krel_popup_manager* m = manager_.get();
    subscriptions.push_back(
        events.subscribe<popup_window_event>([m](const popup_window_event& e) { m->create_window(e.definition); }));
    subscriptions.push_back(events.subscribe<popups_closed_event>([m](const popups_closed_event&) { m->destroy_all(); }));
    subscriptions.push_back(serve_popup_buttons_word(events, window_->config(), [m] { m->flash_buttons(); }));
  }
  void describe_for_layout(layout_parts& parts) override {
    request_ = parts.add(popup_buttons_layout(window_->config().get(popup_buttons_shown_element) != 0));
  }
  void apply_layout(const layout_result& result) override {
    const layout_rect r = result.of(request_);
    if (r.shown) manager_->set_rect(r.x, r.y, r.width, r.height);
    manager_->set_shown(r.shown);
  }
  void store_geometry() override { manager_->save_geometry(); }
  void release() override {
    toggle_keys_.clear();
    // The main window has taken the output target back from the popup displays already.
    if (window_) window_->offer_popup_displays(nullptr);
    manager_->destroy_all();
  }
  krel_popup_manager* manager() { return manager_.get(); }

 private:
  main_window_services* window_ = nullptr;
  int request_ = -1;  // the index of the buttons' request in the last layout pass
  std::unique_ptr<krel_popup_manager> manager_;
  std::vector<shortcut_table::registration> toggle_keys_;
};

}  // namespace

std::unique_ptr<main_window_part> make_popups_part() { return std::make_unique<popups_part>(); }

krel_popup_manager* popup_manager_of(main_window_part& part) {
  auto* p = dynamic_cast<popups_part*>(&part);
  return p ? p->manager() : nullptr;
}
