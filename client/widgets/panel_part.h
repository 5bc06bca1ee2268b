// The part of a panel that needs nothing but its window and its settings: made with the main
// window's services after registering its configuration keys,
// subscribed to its events by the panel itself (attach_events) and placed by the rectangle of the
// one request it makes from its settings.
#pragma once

#include <wx/frame.h>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "client/config/tconfig.h"
#include "client/layout/main_window_layout.h"
#include "client/widgets/main_window_part.h"
#include "client/widgets/setting_switch.h"

// Wish: the place the panel asks for with its settings.
template <typename Panel, std::optional<layout_request> (*Wish)(const TConfig&)>
class panel_part : public main_window_part {
 public:
  // keys: the panel's settings, registered with the configuration before the panel is made.
  // item: the panel's shown switch in Preferences.
  explicit panel_part(std::vector<extra_config_key> keys = {}, std::optional<setting_switch_item> item = {})
      : keys_(std::move(keys)), item_(item) {}
  void create(main_window_services& window) override {
    config_ = &window.config();
    for (const auto& key : keys_) window.config().register_key(key);
    panel_ = std::make_unique<Panel>(&window.frame(), window);
    if (item_) switch_.emplace(window, *item_);
  }
  void registered_key_changed(std::string_view element, const character_config& config) override {
    if (switch_ && switch_->is(element)) switch_->mark(config);
  }
  void apply_all_settings(const character_config& config) override {
    if (switch_) switch_->mark(config);
  }
  void release() override { switch_.reset(); }
  void attach(event_hub& events) override { panel_->attach_events(events, subscriptions); }
  void describe_for_layout(layout_parts& parts) override { request_ = parts.add(Wish(*config_)); }
  void apply_layout(const layout_result& result) override {
    const layout_rect r = result.of(request_);
    if (r.shown) panel_->set_rect(r.x, r.y, r.width, r.height);
    panel_->set_shown(r.shown);
  }

 private:
  std::vector<extra_config_key> keys_;
  std::optional<setting_switch_item> item_;
  TConfig* config_ = nullptr;
  std::optional<setting_switch> switch_;
  // The buttons are children of the frame, which destroys them.
  std::unique_ptr<Panel> panel_;
  int request_ = -1;  // the index of the panel's request in the last layout pass
};
