// How the main window follows the character configuration: a stored value sets its menu mark and
// reaches every part; a character switch re-applies everything; background, arrangement, layout
// and status report follow the keys whose effects ask for them. The main window owns one and
// makes it the configuration's observer.
#pragma once

#include <functional>

#include "client/config/character_config_observer.h"

class TConfig;
class client_sound;
class wxMenuBar;
struct main_window_parts;

class main_window_settings : public character_config_observer {
 public:
  // What only the window itself can do.
  struct window_actions {
    std::function<void()> redraw_background;  // a new background picture, then a repaint
    std::function<void()> arrange;            // the parts choose their parent windows again
    std::function<void()> request_layout;
    std::function<void()> request_status_report;
  };
  // parts, config and sound outlive this object.
  main_window_settings(main_window_parts& parts, const TConfig& config, client_sound& sound, window_actions actions);

  // Null until the window has built its menu bar.
  void set_menu_bar(wxMenuBar* menu_bar) { menu_bar_ = menu_bar; }
  // Marks every menu entry from the current character configuration and the sound switch.
  void sync_menu_marks();

  void setting_changed(character_config_key key, const character_config& config) override;
  void registered_key_changed(std::string_view element, const character_config& config) override;
  void apply_all_settings(const character_config& config) override;
  void apply_themes(const character_config& config) override;
  void apply_fonts(const character_config& config) override;
  void layout_requested() override { actions_.request_layout(); }
  void arrangement_requested() override { actions_.arrange(); }
  void status_report_requested() override { actions_.request_status_report(); }
  bool set_audio_output(bool on) override;
  void system_audio_changed(int enabled) override;

 private:
  main_window_parts& parts_;
  const TConfig& config_;
  client_sound& sound_;
  window_actions actions_;
  wxMenuBar* menu_bar_ = nullptr;
};
