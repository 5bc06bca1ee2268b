/*
 * Makes the lag meter a main window part. Ping events add samples to the model, a disconnect
 * clears it, and each tick expires old samples; each of these refreshes the window only while it
 * is shown. shown_ is the one switch. The menu item and the server's lag_meter word go through
 * switch_to, which also stores the switch in the character configuration, while a settings load
 * calls show without storing. show requests a layout, in which describe_for_layout asks for a
 * strip above the command line only while shown and apply_layout sizes or hides the window.
 */
#include "client/widgets/lag_meter/lag_meter_part.h"

#include <wx/frame.h>

#include <optional>

#include "client/config/tconfig.h"
#include "client/events/events.h"
#include "client/layout/main_window_layout.h"
#include "client/widget_base/part_menu_item.h"
#include "client/widgets/lag_meter/lag_meter_model.h"
#include "client/widgets/lag_meter/lag_meter_window.h"
#include "client/widgets/lag_meter/lag_meter_word.h"
#include "core/clock.h"
#include "core/log.h"

namespace {

// The element of the character file that keeps the switch; off until the player turns it on.
constexpr const char* switch_element = "lag_meter_enable";

class lag_meter_part : public main_window_part {
 public:
  void create(main_window_services& services) override {
    services_ = &services;
    config_ = &services.config();
    config_->register_key({switch_element, 0, 0, 1});
    // A child of the frame, hidden until a layout gives it a rectangle; the clock makes the
    // graph's right edge the time of each paint.
    window_ = new lag_meter_window(&services.frame(), model_, [] { return now_ms(); });
    window_->Hide();
    // The menu handler captures this; release resets the item before the part goes.
    menu_item_.emplace(services.frame(), "Preferences", "La&g Meter", [this] { on_menu(); });
  }

  void attach(event_hub& events) override {
    subscriptions.push_back(events.subscribe<ping_event>([this](const ping_event& e) {
      model_.add(now_ms(), e.milliseconds);
      // The model collects samples while hidden, so the graph is full as soon as it is shown.
      if (shown_) window_->Refresh();
    }));
    subscriptions.push_back(events.subscribe<disconnected_event>([this](const disconnected_event&) {
      // Round trips of an old connection do not mix with the next one's.
      model_.clear();
      if (shown_) window_->Refresh();
    }));
    subscriptions.push_back(serve_lag_meter_word(events, [this](bool on) { switch_to(on); }));
  }

  void describe_for_layout(layout_parts& parts) override {
    std::optional<layout_request> strip;
    // While hidden, an empty request is still added, so request_index_ is set on every pass.
    if (shown_) strip = layout_request{.slot = layout_slot::above_command_line, .height = lag_meter_window::strip_height};
    request_index_ = parts.add(strip);
  }
  void apply_layout(const layout_result& result) override {
    const layout_rect r = result.of(request_index_);
    if (!r.shown) {
      window_->Hide();
      return;
    }
    if (debug_level > 2) {
      log_printf("lag_meter_part::apply_layout(), at (%d, %d) %d x %d.\n", r.x, r.y, r.width, r.height);
    }
    // Each layout that shows the strip also repaints it at its new size.
    window_->SetSize(r.x, r.y, r.width, r.height);
    window_->Show();
    window_->Refresh();
  }

  // A character switch or the default preferences: the stored switch decides.
  void apply_all_settings(const character_config& config) override { show(config.get_extra(switch_element) != 0); }

  // Samples age out of the graph even when no new one comes.
  void after_main_loop() override {
    if (model_.expire(now_ms()) && shown_) window_->Refresh();
  }

  void release() override { menu_item_.reset(); }

 private:
  void on_menu() {
    if (debug_level > 2) log_printf("lag_meter_part - menu entry chosen.\n");
    // The menu entry toggles the current state and stores it.
    switch_to(!shown_);
  }

  void switch_to(bool on) {
    config_->set_extra(switch_element, on ? 1 : 0);
    show(on);
  }
  void show(bool on) {
    // The check mark is set even when the state is unchanged, so it matches the loaded setting.
    if (menu_item_) menu_item_->check(on);
    // Only a real change requests a new layout.
    if (on == shown_) return;
    shown_ = on;
    if (debug_level > 1) log_printf("lag_meter_part - the lag meter is %s.\n", on ? "shown" : "hidden");
    services_->request_layout();
  }

  main_window_services* services_ = nullptr;
  TConfig* config_ = nullptr;
  lag_meter_model model_;
  lag_meter_window* window_ = nullptr;  // owned by the frame
  bool shown_ = false;
  // Set by describe_for_layout on each pass and read by apply_layout.
  int request_index_ = -1;
  std::optional<part_menu_item> menu_item_;  // at the end of Preferences
};

}  // namespace

std::unique_ptr<main_window_part> make_lag_meter_part() { return std::make_unique<lag_meter_part>(); }
