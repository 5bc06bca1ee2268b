#include "client/widgets/popups/popups_part.h"

#include <wx/frame.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "client/config/tconfig.h"
#include "client/events/events.h"
#include "client/input/shortcut_table.h"
#include "client/layout/main_window_layout.h"
#include "client/widget_base/part_menu_item.h"
#include "client/widgets/setting_switch.h"
#include "core/log.h"
#include "client/widgets/popups/popup_windows.h"
#include "client/widgets/popups/popups_layout.h"

namespace {

class popups_part : public main_window_part {
 public:
  void create(main_window_services& window) override {
    window_ = &window;
    for (auto& key : popups_config_keys()) window.config().register_key(std::move(key));
    manager_ = std::make_unique<krel_popup_manager>(&window.frame(), window);
    window.offer_named_displays(manager_.get());
    // Preferences: after the colour flash entry; the channel window, made later, puts its own in
    // between. Control Shift 8 switches the button row too.
    shown_switch_.emplace(window, setting_switch_item{"&Popup Buttons", "Show &Color Flash Events",
                                                      popup_buttons_shown_element, '8'});
    // The menu is made again at the next tick: the change may come from one of its own entries.
    manager_->menu_changed = [this] { menu_pending_ = true; };
    rebuild_menu();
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
    subscriptions.push_back(
        events.subscribe<popup_windows_closed_event>([m](const popup_windows_closed_event&) { m->destroy_all(); }));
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
  void registered_key_changed(std::string_view element, const character_config& config) override {
    if (shown_switch_ && shown_switch_->is(element)) shown_switch_->mark(config);
  }
  void apply_all_settings(const character_config& config) override {
    if (shown_switch_) shown_switch_->mark(config);
  }
  void after_main_loop() override {
    if (!menu_pending_) return;
    menu_pending_ = false;
    rebuild_menu();
  }
  void store_geometry() override { manager_->save_geometry(); }
  void release() override {
    manager_->menu_changed = nullptr;
    menu_items_.clear();
    shown_switch_.reset();
    toggle_keys_.clear();
    menu_pending_ = false;
    // The main window has taken the output target back from the popup displays already.
    if (window_) window_->offer_named_displays(nullptr);
    manager_->destroy_all();
  }
 private:
  static constexpr size_t max_menu_popups = 16;

  // The "&Popups" menu: "Not Connected" while there is no popup; otherwise one check item per
  // popup (at most 16), the newest at the top, a separator and "&Reset Window Positions".
  void rebuild_menu() {
    menu_items_.clear();
    wxFrame& frame = window_->frame();
    auto add = [&](const wxString& label, std::function<void()> chosen, part_menu_kind kind) -> part_menu_item& {
      return *menu_items_.emplace_back(
          std::make_unique<part_menu_item>(frame, "Popups", label, std::move(chosen), wxString(), kind));
    };
    const std::vector<popup_menu_entry> entries = manager_->menu_entries();
    if (entries.empty()) {
      add("Not Connected", [] {}, part_menu_kind::command).enable(false);
      return;
    }
    if (entries.size() > max_menu_popups && debug_level > 1)
      log_printf("popups_part::rebuild_menu : too many popup windows!\n");
    const size_t count = std::min(entries.size(), max_menu_popups);
    for (size_t i = count; i-- > 0;) {
      add(wxString::FromUTF8(entries[i].name.c_str()), [this, i] { manager_->toggle_menu_entry(static_cast<int>(i)); },
          part_menu_kind::check)
          .check(entries[i].open);
    }
    add(wxString(), [] {}, part_menu_kind::separator);
    add("&Reset Window Positions", [this] { manager_->reset_positions(); }, part_menu_kind::command);
  }

  main_window_services* window_ = nullptr;
  int request_ = -1;  // the index of the buttons' request in the last layout pass
  std::unique_ptr<krel_popup_manager> manager_;
  std::vector<shortcut_table::registration> toggle_keys_;
  std::optional<setting_switch> shown_switch_;
  std::vector<std::unique_ptr<part_menu_item>> menu_items_;  // the "&Popups" menu
  bool menu_pending_ = false;
};

}  // namespace

std::unique_ptr<main_window_part> make_popups_part() { return std::make_unique<popups_part>(); }
