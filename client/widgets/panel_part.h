// The part of a panel that needs nothing but its window and its settings: made with the main
// window's services after registering its configuration keys,
// subscribed to its events by the panel itself (attach_events) and placed by the rectangle of the
// one request it makes from its settings.
#pragma once

#include <wx/frame.h>

#include <memory>
#include <utility>
#include <vector>

#include "client/config/tconfig.h"
#include "client/layout/main_window_layout.h"
#include "client/widgets/main_window_part.h"

// Wish: the place the panel asks for with its settings.
template <typename Panel, std::optional<layout_request> (*Wish)(const TConfig&)>
class panel_part : public main_window_part {
 public:
  // keys: the panel's settings, registered with the configuration before the panel is made.
  explicit panel_part(std::vector<extra_config_key> keys = {}) : keys_(std::move(keys)) {}
  void create(main_window_services& window) override {
    settings_ = &window.config();
    for (const auto& key : keys_) window.config().register_key(key);
    panel_ = std::make_unique<Panel>(&window.frame(), window);
  }
  void attach(event_hub& events) override { panel_->attach_events(events, subscriptions); }
  void describe_for_layout(layout_parts& parts) override { request_ = parts.add(Wish(*settings_)); }
  void apply_layout(const layout_result& result) override {
    const layout_rect r = result.of(request_);
    if (r.shown) panel_->set_rect(r.x, r.y, r.width, r.height);
    panel_->set_shown(r.shown);
  }

 private:
  std::vector<extra_config_key> keys_;
  // The buttons are children of the frame, which destroys them.
  std::unique_ptr<Panel> panel_;
  const TConfig* settings_ = nullptr;
  int request_ = -1;  // the index of the panel's request in the last layout pass
};
