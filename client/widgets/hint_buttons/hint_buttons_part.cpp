/*
 * Connects the hint button column to the main window. create registers the column's keys, builds
 * the panel under the frame and adds its switch to Preferences. attach then routes hint
 * definitions, clears, the server's hint_buttons word and disconnected hints from the event hub to
 * that panel. Each layout pass asks for a rectangle according to the stored switch, and
 * apply_layout places the panel in it. attach dereferences config_ and panel_, so create must come
 * first.
 */
#include "client/widgets/hint_buttons/hint_buttons_part.h"

#include <wx/frame.h>

#include <optional>
#include <string_view>

#include "client/config/tconfig.h"
#include "client/events/events.h"
#include "client/layout/main_window_layout.h"
#include "client/widgets/setting_switch.h"
#include "client/widgets/hint_buttons/hint_buttons_layout.h"
#include "client/widgets/hint_buttons/hint_buttons_window.h"

namespace {

class hint_buttons_part : public main_window_part {
 public:
  void create(main_window_services& window) override {
    config_ = &window.config();
    // Each key is moved out of the returned list and registered before anything reads
    // hint_buttons_shown_element.
    for (auto& key : hint_buttons_config_keys()) config_->register_key(std::move(key));
    panel_ = std::make_unique<krel_hint_buttons>(&window.frame(), window);
    // Preferences: the last of the button rows' switches, after the direction buttons'.
    switch_.emplace(window, setting_switch_item{"&Hint Buttons", "&Direction Buttons", hint_buttons_shown_element});
  }
  void attach(event_hub& events) override {
    // The handlers capture the raw panel pointer; it stays valid because panel_ lives as long as
    // the part and detach ends the subscriptions before the window goes.
    krel_hint_buttons* p = panel_.get();
    subscriptions.push_back(
        events.subscribe<hint_defined_event>([p](const hint_defined_event& e) { p->setup_button(e.name, e.text); }));
    subscriptions.push_back(events.subscribe<hints_cleared_event>([p](const hints_cleared_event&) { p->reset_all(); }));
    subscriptions.push_back(serve_hint_buttons_word(events, *config_, [p] { p->flash_all(); }));
    subscriptions.push_back(
        events.subscribe<disconnected_hints_event>([p](const disconnected_hints_event&) { p->show_disconnected_hints(); }));
  }
  void describe_for_layout(layout_parts& parts) override {
    // Any nonzero stored value asks for the column; the returned index is what apply_layout looks
    // the rectangle up by.
    request_ = parts.add(hint_buttons_layout(config_->get(hint_buttons_shown_element) != 0));
  }
  // Logging in clears the buttons of the connection before ("Connect", "Quit"); the server then
  // defines its own.
  void play_state_changed(play_state state) override {
    // The reset happens only on the step into playing, so repeated playing notifications keep the
    // buttons the server has defined.
    if (state == play_state::playing && last_state_ != play_state::playing) panel_->reset_all();
    last_state_ = state;
  }
  void apply_layout(const layout_result& result) override {
    const layout_rect r = result.of(request_);
    if (r.shown) panel_->set_rect(r.x, r.y, r.width, r.height);
    // set_shown runs on any change of visibility and on every pass while shown, after the new
    // rectangle; a panel that stays hidden is left alone.
    if (r.shown != panel_->shown() || r.shown) panel_->set_shown(r.shown);
  }
  void registered_key_changed(std::string_view element, const character_config& config) override {
    // Only a change of the switch's own element re-marks it.
    if (switch_ && switch_->is(element)) switch_->mark(config);
  }
  void apply_all_settings(const character_config& config) override {
    if (switch_) switch_->mark(config);
  }
  // After release switch_ is empty, and the checks above skip marking it.
  void release() override { switch_.reset(); }

 private:
  // The buttons themselves are children of the frame, which destroys them.
  TConfig* config_ = nullptr;
  std::unique_ptr<krel_hint_buttons> panel_;
  // Starting from disconnected makes the first playing state clear the pre-login buttons.
  play_state last_state_ = play_state::disconnected;
  int request_ = -1;  // the index of the panel's request in the last layout pass
  std::optional<setting_switch> switch_;
};

}  // namespace

std::unique_ptr<main_window_part> make_hint_buttons_part() { return std::make_unique<hint_buttons_part>(); }
