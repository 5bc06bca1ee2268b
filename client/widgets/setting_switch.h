// setting_switch: a part's 0/1 character setting as a check entry of a menu (Preferences unless
// said), optionally also switched by Control Shift and a digit. Choosing it flips the setting; the
// part marks the entry from the configuration whenever the setting changes, whoever changed it.
// The entry and the key go with the object, so a part drops its switches in release.
#pragma once

#include <string_view>

#include <wx/frame.h>

#include "client/config/tconfig.h"
#include "client/input/shortcut_table.h"
#include "client/widget_base/part_menu_item.h"
#include "client/widgets/main_window_part.h"

// The entry's label, the entry it follows and the setting (file element) it flips.
struct setting_switch_item {
  const char* label;
  const char* after;
  const char* element;
  char shortcut_digit = 0;  // Control Shift and this digit switches it too; 0: no key
};

class setting_switch {
 public:
  setting_switch(main_window_services& window, const setting_switch_item& item, const char* menu = "Preferences")
      : config_(window.config()),
        element_(item.element),
        entry_(window.frame(), menu, item.label, [this] { toggle(); }, item.after) {
    if (shortcut_table* keys = item.shortcut_digit ? window.shortcuts() : nullptr)
      key_ = keys->add(shortcut_character(item.shortcut_digit, true, true, false), [this] { toggle(); });
  }
  setting_switch(const setting_switch&) = delete;
  setting_switch& operator=(const setting_switch&) = delete;

  void toggle() { config_.set(element_, config_.get(element_) ? 0 : 1); }
  bool is(std::string_view element) const { return element == element_; }
  void mark(const character_config& config) { entry_.check(config.get_extra(element_) != 0); }

 private:
  TConfig& config_;
  const char* element_;
  part_menu_item entry_;
  shortcut_table::registration key_;
};
