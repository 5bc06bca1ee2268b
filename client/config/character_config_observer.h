// What the configuration model asks of the windows. The model stores values; the GUI, which
// implements this interface, sets menu check marks and applies them to the widgets. Every call
// has an empty default so a partial implementation (or a test recorder) overrides only what it
// needs.
#pragma once

#include <string_view>

#include "client/config/character_config.h"

class character_config_observer {
 public:
  virtual ~character_config_observer() = default;

  // A key's value was stored in the current configuration: set its menu mark and apply it
  // (keypad walking switch, link switch, compact fonts, bars shown while playing, ...).
  virtual void setting_changed(character_config_key /*key*/, const character_config& /*config*/) {}
  // The same for a key a part registered (TConfig::set by element).
  virtual void registered_key_changed(std::string_view /*element*/, const character_config& /*config*/) {}
  // The system audio switch changed: set the audio menu entry's mark.
  virtual void system_audio_changed(int /*enabled*/) {}
  virtual void layout_requested() {}
  // The parts choose their parent windows again (a window docked or floating now).
  virtual void arrangement_requested() {}
  virtual void status_report_requested() {}

  // Apply every setting at once: menu marks, command line switches, map zoom and visibility,
  // scroll bar, arrangement, channel window, status display while playing.
  virtual void apply_all_settings(const character_config& /*config*/) {}
  // After a switch to another character: theme menu marks, background and button themes, refresh.
  virtual void apply_themes(const character_config& /*config*/) {}
  // Set the text and button fonts from the configuration (or only their sizes when a description
  // gives no valid font), then apply compact mode.
  virtual void apply_fonts(const character_config& /*config*/) {}
  // The fonts in use; false when not known (no GUI yet).
  virtual bool fonts_in_use(krel_font_choice& /*text*/, krel_font_choice& /*button*/) { return false; }
  // Starts or stops the audio output; false when starting failed.
  virtual bool set_audio_output(bool /*on*/) { return true; }
};
