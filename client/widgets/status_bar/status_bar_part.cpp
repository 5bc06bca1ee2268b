/*
 * Plugs the status bar into the main window. create registers the character keys, adds the two
 * Preferences switches and builds the window. attach feeds ping, sky, icon and disconnect events
 * into the window. The layout pass asks for a strip below the command line only while the bar is
 * switched on. Setting changes and entering play re-apply the switches, and the bar itself shows
 * only while playing.
 */
#include "client/widgets/status_bar/status_bar_part.h"

#include <wx/frame.h>

#include <optional>
#include <string_view>

#include "client/config/tconfig.h"
#include "client/events/events.h"
#include "client/layout/main_window_layout.h"
#include "client/widgets/setting_switch.h"
#include "client/widgets/status_bar/status_bar_keys.h"
#include "client/widgets/status_bar/status_bar_layout.h"
#include "client/widgets/status_bar/status_bar_window.h"
#include "core/log.h"

namespace {

class status_bar_part : public main_window_part {
 public:
  void create(main_window_services& services) override {
    services_ = &services;
    // The keys are registered before the switches that read them are built.
    for (auto& key : status_bar_config_keys()) services.config().register_key(std::move(key));
    // The first two switches of Preferences, after the Group Display submenu.
    bar_switch_.emplace(services, setting_switch_item{"&Status Bar", "Group Display", status_bar_shown_element});
    // The sky switch is anchored after the Status Bar item, so the two stay adjacent in the menu.
    sky_switch_.emplace(services, setting_switch_item{"S&ky Bar", "&Status Bar", sky_bar_shown_element});
    window_ = new krel_status_bar(&services.frame(), services.config());
    // Both callbacks go through services_, so the part must outlive the window's use of them.
    window_->focus_back = [this](wxWindow* w) { services_->transfer_focus_main(w); };
    window_->scrollback = [this] { return services_->main_output_window(); };
  }
  void attach(event_hub& events) override {
    krel_status_bar* w = window_;
    // The handlers capture the raw window pointer, which the frame owns.
    subscriptions.push_back(events.subscribe<ping_event>([w](const ping_event& e) { w->set_ping(e.milliseconds); }));
    subscriptions.push_back(events.subscribe<sky_and_time_event>(
        [w](const sky_and_time_event& e) { w->set_sky_and_time(e.time_text, e.sky); }));
    subscriptions.push_back(events.subscribe<status_icons_event>([w](const status_icons_event& e) { w->set_icons(e.icons); }));
    subscriptions.push_back(events.subscribe<disconnected_event>([w](const disconnected_event&) { w->reset_status_bar(); }));
  }

  void describe_for_layout(layout_parts& parts) override {
    // request_ is kept so apply_layout can find this bar's rectangle in the result.
    request_ = parts.add(status_bar_layout(services_->config().get(status_bar_shown_element) != 0));
  }
  void apply_layout(const layout_result& result) override {
    const layout_rect r = result.of(request_);
    // When the layout leaves the bar out, the window is taken off the frame rather than kept at a
    // stale rectangle.
    if (!r.shown) {
      window_->unplace();
      return;
    }
    if (debug_level > 2) log_printf("status_bar_part::apply_layout(), at (%d, %d) %d x %d.\n", r.x, r.y, r.width, r.height);
    window_->place(r.x, r.y, r.width, r.height);
  }

  void registered_key_changed(std::string_view element, const character_config& config) override {
    if (element == status_bar_shown_element || element == sky_bar_shown_element) apply_all_settings(config);
  }
  void apply_all_settings(const character_config& config) override {
    if (bar_switch_) bar_switch_->mark(config);
    if (sky_switch_) sky_switch_->mark(config);
    // The sky bar follows its setting at any time, while the whole bar is shown or hidden only
    // during play.
    window_->show_sky_bar(config.get_extra(sky_bar_shown_element));
    if (services_->current_play_state() == play_state::playing) window_->show(config.get_extra(status_bar_shown_element));
  }

  // Logged in: the bar and its sky show as the character's settings say.
  void play_state_changed(play_state state) override {
    // Entering play re-applies everything, because settings applied before login never showed the
    // bar.
    if (state == play_state::playing) apply_all_settings(services_->config().current());
  }

  // Runs once per main-loop pass, which lets the window notice the scrollback hold changing
  // without an event.
  void after_main_loop() override { window_->tick(); }

  // Only the menu switches are dropped here; the window belongs to the frame.
  void release() override {
    bar_switch_.reset();
    sky_switch_.reset();
  }

 private:
  main_window_services* services_ = nullptr;
  int request_ = -1;  // the index of the bar's request in the last layout pass
  std::optional<setting_switch> bar_switch_;
  std::optional<setting_switch> sky_switch_;
  krel_status_bar* window_ = nullptr;  // owned by the frame
};

}  // namespace

std::unique_ptr<main_window_part> make_status_bar_part() { return std::make_unique<status_bar_part>(); }
