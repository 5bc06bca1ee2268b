/*
 * Connects the channel window to the main window. create registers the settings, two menu
 * switches, the window itself and the height shortcuts; attach routes channel messages, batch ends
 * and clears from the event hub to the window. describe_for_layout and apply_layout place it on
 * each layout pass, and release withdraws the switches, shortcuts and offers made in create. The
 * part also answers, for the main output, whether channel messages are copied there.
 */
#include "client/widgets/channel_window/channel_window_part.h"

#include <wx/frame.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "client/config/tconfig.h"
#include "client/events/events.h"
#include "client/input/shortcut_table.h"
#include "client/layout/main_window_layout.h"
#include "client/widgets/setting_switch.h"
#include "client/widgets/channel_window/channel_window.h"
#include "client/widgets/channel_window/channel_window_layout.h"
#include "client/widgets/channel_window/channel_window_keys.h"

namespace {

class channel_window_part : public main_window_part, public channel_message_copy {
 public:
  void create(main_window_services& window) override {
    window_ = &window;
    // The keys are registered first, before any setting, shortcut or layout step reads them.
    for (auto& key : channel_window_config_keys()) window.config().register_key(std::move(key));
    // Preferences: the window's two switches follow the colour flash entry, as they always did.
    shown_switch_.emplace(window, setting_switch_item{"Tabbed &Channel Window", "Show &Color Flash Events",
                                                      channel_window_shown_element});
    copy_switch_.emplace(window, setting_switch_item{"D&uplicate Channel Sends in Main Window",
                                                     "Tabbed &Channel Window", channel_copy_to_main_element});
    // The window starts hidden; only apply_layout shows it.
    channels_ = std::make_unique<krel_channel_window>(&window.frame(), window);
    channels_->set_shown(false);
    // Offered as the target of the command line's channel tab keys.
    window.offer_channel_tab(channels_.get());
    window.offer_channel_message_copy(this);
    // Control Shift + and - (either key of each pair, or the keypad's) make the window taller or
    // shorter by a twentieth of the height.
    if (shortcut_table* keys = window.shortcuts()) {
      // Each of the six presses moves the height percent by 5 up or down.
      const struct {
        key_press key;
        int delta;
      } steps[] = {
          {shortcut_character('+', true, true, false), 5},           {shortcut_character('=', true, true, false), 5},
          {shortcut_key(input_key::keypad_plus, true, true, false), 5}, {shortcut_character('-', true, true, false), -5},
          {shortcut_character('_', true, true, false), -5},          {shortcut_key(input_key::keypad_minus, true, true, false), -5},
      };
      for (const auto& step : steps) {
        height_keys_.push_back(keys->add(step.key, [this, delta = step.delta] {
          TConfig& config = window_->config();
          // Example: 78 + 5 = 83 is stored as 80, and 12 - 5 = 7 is stored as 10, the same range
          // as the key's low and high.
          const int height = config.get(channel_window_height_element) + delta;
          config.set(channel_window_height_element, std::clamp(height, 10, 80));
        }));
      }
    }
  }
  void attach(event_hub& events) override {
    krel_channel_window* c = channels_.get();
    // A channel message repaints at once; other text waits for the batch end below.
    subscriptions.push_back(events.subscribe<channel_message_event>([c](const channel_message_event& e) {
      c->write_channel_message(e.channel, e.text);
      c->refresh_written_displays();
    }));
    subscriptions.push_back(
        events.subscribe<text_batch_end_event>([c](const text_batch_end_event&) { c->refresh_written_displays(); }));
    subscriptions.push_back(
        events.subscribe<channels_cleared_event>([c](const channels_cleared_event&) { c->clear_channels(); }));
  }
  void describe_for_layout(layout_parts& parts) override {
    const TConfig& config = window_->config();
    // channel_window_layout makes no request unless the window is switched on and the play state
    // is playing.
    request_ = parts.add(channel_window_layout(config.get(channel_window_shown_element) != 0,
                                               window_->current_play_state() == play_state::playing,
                                               config.get(channel_window_height_element)));
  }
  void apply_layout(const layout_result& result) override {
    const layout_rect r = result.of(request_);
    // The rectangle is set only when shown, and before showing, so the window never appears at a
    // stale place.
    if (r.shown) channels_->set_rect(r.x, r.y, r.width, r.height);
    channels_->set_shown(r.shown);
  }
  void registered_key_changed(std::string_view element, const character_config& config) override {
    // Only the two switch settings re-mark the menu items; a height change does not.
    if (element == channel_window_shown_element || element == channel_copy_to_main_element) apply_all_settings(config);
  }
  void apply_all_settings(const character_config& config) override {
    if (shown_switch_) shown_switch_->mark(config);
    if (copy_switch_) copy_switch_->mark(config);
  }
  void release() override {
    // Shortcuts and switches go first, then the offers are withdrawn; window_ is null if create
    // never ran.
    height_keys_.clear();
    shown_switch_.reset();
    copy_switch_.reset();
    if (window_) {
      window_->offer_channel_tab(nullptr);
      window_->offer_channel_message_copy(nullptr);
    }
  }
  // channel_message_copy
  bool in_main_output() override { return channel_messages_in_main_output(window_->config().current()); }

 private:
  main_window_services* window_ = nullptr;
  // -1 until the first layout pass gives an index.
  int request_ = -1;  // the index of the window's request in the last layout pass
  // Buttons and displays are children of the frame, which destroys them.
  std::unique_ptr<krel_channel_window> channels_;
  std::optional<setting_switch> shown_switch_;
  std::optional<setting_switch> copy_switch_;
  std::vector<shortcut_table::registration> height_keys_;
};

}  // namespace

std::unique_ptr<main_window_part> make_channel_window_part() { return std::make_unique<channel_window_part>(); }
