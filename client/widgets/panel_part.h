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
#include "client/input/shortcut_table.h"
#include "client/layout/main_window_layout.h"
#include "client/widget_base/part_menu_item.h"
#include "client/widgets/main_window_part.h"

// The Preferences check item of the panel's shown switch: its label, the entry it follows and the
// setting (file element) it toggles.
struct panel_switch_item {
  const char* label;
  const char* after;
  const char* element;
  char shortcut_digit = 0;  // Control Shift and this digit switches it too; 0: no key
};

// Wish: the place the panel asks for with its settings.
template <typename Panel, std::optional<layout_request> (*Wish)(const TConfig&)>
class panel_part : public main_window_part {
 public:
  // keys: the panel's settings, registered with the configuration before the panel is made.
  explicit panel_part(std::vector<extra_config_key> keys = {}, std::optional<panel_switch_item> item = {})
      : keys_(std::move(keys)), item_(item) {}
  void create(main_window_services& window) override {
    config_ = &window.config();
    for (const auto& key : keys_) window.config().register_key(key);
    panel_ = std::make_unique<Panel>(&window.frame(), window);
    if (!item_) return;
    menu_item_.emplace(window.frame(), "Preferences", item_->label, [this] { toggle(); }, item_->after);
    if (shortcut_table* keys = item_->shortcut_digit ? window.shortcuts() : nullptr)
      switch_key_ = keys->add(shortcut_character(item_->shortcut_digit, true, true, false), [this] { toggle(); });
  }
  void registered_key_changed(std::string_view element, const character_config& config) override {
    if (item_ && element == item_->element) apply_all_settings(config);
  }
  void apply_all_settings(const character_config& config) override {
    if (menu_item_) menu_item_->check(config.get_extra(item_->element) != 0);
  }
  void release() override {
    switch_key_.reset();
    menu_item_.reset();
  }
  void attach(event_hub& events) override { panel_->attach_events(events, subscriptions); }
  void describe_for_layout(layout_parts& parts) override { request_ = parts.add(Wish(*config_)); }
  void apply_layout(const layout_result& result) override {
    const layout_rect r = result.of(request_);
    if (r.shown) panel_->set_rect(r.x, r.y, r.width, r.height);
    panel_->set_shown(r.shown);
  }

 private:
  void toggle() { config_->set(item_->element, config_->get(item_->element) ? 0 : 1); }

  std::vector<extra_config_key> keys_;
  std::optional<panel_switch_item> item_;
  TConfig* config_ = nullptr;
  std::optional<part_menu_item> menu_item_;
  shortcut_table::registration switch_key_;
  // The buttons are children of the frame, which destroys them.
  std::unique_ptr<Panel> panel_;
  int request_ = -1;  // the index of the panel's request in the last layout pass
};
