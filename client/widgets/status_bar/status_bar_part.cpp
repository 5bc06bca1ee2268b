#include "client/widgets/status_bar/status_bar_part.h"

#include <wx/frame.h>

#include "client/config/character_config.h"
#include "client/events/events.h"
#include "client/layout/main_window_layout.h"
#include "client/widgets/status_bar/status_bar_window.h"

namespace {

class status_bar_part : public main_window_part {
 public:
  void create(main_window_services& services) override {
    services_ = &services;
    window_ = new krel_status_bar(&services.frame(), services.config());
    window_->focus_back = [this](wxWindow* w) { services_->transfer_focus_main(w); };
    window_->scrollback = [this] { return services_->main_output_window(); };
  }
  void attach(event_hub& events) override {
    krel_status_bar* w = window_;
    subscriptions.push_back(events.subscribe<status_bar_shown_event>([w](const status_bar_shown_event& e) { w->show(e.on); }));
    subscriptions.push_back(
        events.subscribe<sky_bar_shown_event>([w](const sky_bar_shown_event& e) { w->show_sky_bar(e.on); }));
    subscriptions.push_back(events.subscribe<ping_event>([w](const ping_event& e) { w->set_ping(e.milliseconds); }));
    subscriptions.push_back(events.subscribe<sky_and_time_event>(
        [w](const sky_and_time_event& e) { w->set_sky_and_time(e.time_text, e.sky); }));
    subscriptions.push_back(events.subscribe<status_icons_event>([w](const status_icons_event& e) { w->set_icons(e.icons); }));
    subscriptions.push_back(events.subscribe<disconnected_event>([w](const disconnected_event&) { w->reset_status_bar(); }));
  }

  void describe_for_layout(layout_parts& parts) override { parts.status_bar = true; }
  void apply_layout(const layout_result& result) override {
    const layout_rect& r = result.status_bar;
    if (!r.shown) {
      window_->unplace();
      return;
    }
    window_->place(r.x, r.y, r.width, r.height);
  }

  void setting_changed(character_config_key key, const character_config& config) override {
    if (key == character_config_key::status_bar || key == character_config_key::sky_bar) apply_all_settings(config);
  }
  void apply_all_settings(const character_config& config) override {
    window_->show_sky_bar(config.get(character_config_key::sky_bar));
    if (services_->current_play_state() == play_state::playing)
      window_->show(config.get(character_config_key::status_bar));
  }

  void after_main_loop() override { window_->tick(); }

 private:
  main_window_services* services_ = nullptr;
  krel_status_bar* window_ = nullptr;  // owned by the frame
};

}  // namespace

std::unique_ptr<main_window_part> make_status_bar_part() { return std::make_unique<status_bar_part>(); }
