/*
 * Hooks the vitals display into the main window. create registers the three bar keys, builds the
 * window on the frame, and adds its menu switches and Control P shortcuts; attach has to come
 * after it, since its handlers use the window and the services stored there. Each layout pass
 * reads the three flags in describe_for_layout and reuses them in apply_layout, which then places
 * or unplaces the window. Settings changes push the parts into the window and, during play, its
 * visibility; release drops the shortcuts and switches.
 */
#include "client/widgets/status_display/status_display_part.h"

#include <wx/frame.h>

#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "client/config/tconfig.h"
#include "client/events/events.h"
#include "client/input/shortcut_table.h"
#include "client/layout/main_window_layout.h"
#include "client/widgets/setting_switch.h"
#include "client/widgets/status_display/status_display_layout.h"
#include "client/widgets/status_display/status_display_window.h"
#include "core/log.h"

namespace {

class status_display_part : public main_window_part {
 public:
  void create(main_window_services& services) override {
    services_ = &services;
    for (auto& key : status_display_config_keys()) services.config().register_key(std::move(key));
    window_ = new krel_status_display(&services.frame(), services.config());
    window_->focus_back = [this](wxWindow* w) { services_->transfer_focus_main(w); };
    // Preferences, after the Group Display submenu (the status bar puts its switches in between);
    // Control Shift 3, 4 and 5 switch the bars, Control P (with or without Shift) the health bars.
    const char* after = "Group Display";
    // Each switch goes after the one before it, so the menu follows the table order. The shortcut
    // digits are '3' + i: 3 for HP, 4 for Enemy HP and 5 for Exp.
    for (size_t i = 0; i < std::size(switches); ++i) {
      switches_[i].emplace(services, setting_switch_item{switches[i].label, after, switches[i].element,
                                                         static_cast<char>('3' + i)});
      after = switches[i].label;
    }
    // Without a shortcut table no health keys are registered. Both the plain and the Shift form
    // toggle the first switch, the health bars. The registrations are kept so that release can
    // drop them.
    if (shortcut_table* keys = services.shortcuts()) {
      for (bool shift : {false, true})
        health_keys_.push_back(
            keys->add(shortcut_character('P', true, shift, false), [this] { switches_[0]->toggle(); }));
    }
  }
  void attach(event_hub& events) override {
    // The handlers capture the window pointer itself rather than the part.
    krel_status_display* w = window_;
    subscriptions.push_back(events.subscribe<vitals_event>([w](const vitals_event& e) { w->set_vitals(e.values); }));
    subscriptions.push_back(
        events.subscribe<enemy_event>([w](const enemy_event& e) { w->set_enemy(e.name, e.health_percent); }));
    subscriptions.push_back(events.subscribe<vitals_parts_event>(
        [w](const vitals_parts_event& e) { w->set_parts(e.enemy, e.exp, e.vitals); }));
    subscriptions.push_back(events.subscribe<vitals_shown_event>([w](const vitals_shown_event& e) { w->show(e.on); }));
    // The slots are always stored, but the window is marked for repainting only when the event
    // asks for it.
    subscriptions.push_back(events.subscribe<experience_event>([w](const experience_event& e) {
      w->experience().assign(e.slots);
      if (e.repaint) w->repaint();
    }));
    // The flash callback lets the server's status_bar flash word flash the display's frame.
    serve_status_display_words(events, services_->config(), subscriptions, [w] { w->flash_frame(); });
    // reset_vitals clears the values, the enemy and the experience and hides the window; the
    // repaint then picks up the cleared picture.
    subscriptions.push_back(events.subscribe<disconnected_event>([w](const disconnected_event&) {
      w->reset_vitals();
      w->repaint();
    }));
  }

  // The flags are kept in members so apply_layout draws the same rows this request asked room for.
  void describe_for_layout(layout_parts& parts) override {
    const TConfig& config = services_->config();
    enemy_ = config.get(enemy_bar_element) != 0;
    vitals_ = config.get(health_bars_element) != 0;
    exp_ = config.get(exp_bar_element) != 0;
    request_ = parts.add(status_display_layout(enemy_, vitals_, exp_));
  }
  // With nothing to draw the display asked for no place and stays where it was.
  void apply_layout(const layout_result& result) override {
    // Same flags as the request, so the rows drawn match the height given; the window relayouts
    // only if they differ from before.
    window_->set_parts(enemy_, exp_, vitals_);
    const layout_rect r = result.of(request_);
    if (!r.shown) {
      window_->unplace();
      return;
    }
    // Placement is logged only above debug level 2.
    if (debug_level > 2) {
      log_printf("status_display_part::apply_layout(), at (%d, %d) %d x %d.\n", r.x, r.y, r.width, r.height);
    }
    window_->place(r.x, r.y, r.width, r.height);
  }

  // Changes to any other key leave the display alone.
  void registered_key_changed(std::string_view element, const character_config& config) override {
    if (element == health_bars_element || element == exp_bar_element || element == enemy_bar_element)
      apply_all_settings(config);
  }
  // Outside play only the parts and switch marks are updated; the window's visibility is left as
  // it is.
  void apply_all_settings(const character_config& config) override {
    const int enemy = config.get_extra(enemy_bar_element);
    const int exp = config.get_extra(exp_bar_element);
    const int vitals = config.get_extra(health_bars_element);
    window_->set_parts(enemy, exp, vitals);
    if (services_->current_play_state() == play_state::playing) window_->show(enemy || exp || vitals);
    for (auto& entry : switches_) {
      if (entry) entry->mark(config);
    }
  }

  // Dirty marks gathered during the iteration lead to at most one refresh here.
  void after_main_loop() override { window_->refresh_if_dirty(); }

  // The window itself is not deleted here.
  void release() override {
    health_keys_.clear();
    for (auto& entry : switches_) entry.reset();
  }

 private:
  // The display's three switches in menu order; the first is the health bars'.
  static constexpr struct {
    const char* label;
    const char* element;
  } switches[] = {{"HP Bar", health_bars_element}, {"Enemy HP Bar", enemy_bar_element}, {"E&xp Bar", exp_bar_element}};

  main_window_services* services_ = nullptr;
  krel_status_display* window_ = nullptr;  // owned by the frame
  // The rows drawn and the index of the display's request, as the last layout pass was asked.
  bool enemy_ = false, vitals_ = false, exp_ = false;
  // -1 until the first describe_for_layout call.
  int request_ = -1;
  // Optional because a switch needs the services, so it is built in create and destroyed in
  // release.
  std::optional<setting_switch> switches_[std::size(switches)];
  std::vector<shortcut_table::registration> health_keys_;
};

}  // namespace

std::unique_ptr<main_window_part> make_status_display_part() { return std::make_unique<status_display_part>(); }
