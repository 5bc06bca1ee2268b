// TConfig: the registry of character configurations. It holds the built-in default
// configuration (never saved), at most one configuration loaded for a character, and which of the
// two is current. Every widget reads its settings from the current one through the getters; menus
// and the server's configuration commands change them through the setters, which tell the windows
// through the observer.
#pragma once

#include <memory>

#include "client/config/character_config.h"
#include "client/config/character_config_observer.h"
#include "client/config/config_key_registry.h"
#include "client/config/system_config.h"

class TConfig {
 public:
  // With the default configuration current. The application keeps one for as long as it runs
  // (client_context), on the installation's system configuration, which must outlive it;
  // everything else receives it from its owner, and tests make their own. Without a system
  // configuration it keeps one of its own.
  explicit TConfig(krel_client_system_config& system);
  TConfig();

  // The installation's configuration this one reads the current character's name and the audio
  // switch from.
  krel_client_system_config& system() { return *system_; }
  const krel_client_system_config& system() const { return *system_; }

  // The windows' side; null detaches. Setting it also takes the fonts in use into the default
  // configuration.
  void set_observer(character_config_observer* observer);

  // The loaded configuration of that name, or a new one: read from its file, or, for a character
  // without file, a copy of the previous character's settings (or of the defaults) under the new
  // name. The configuration loaded before is saved first. An empty name gives the default.
  character_config* get_or_load(const char* name);
  // Boot: the configuration that was current last (system configuration), else the default.
  void setup_default_config(const char* name);
  // Saves the loaded configuration; the default is never saved.
  void save_character_config_file();
  // "login": the character's configuration becomes current and is applied.
  void switch_character_config(const char* name);
  void apply_character_config();
  // Back to the table's defaults, keeping the name, fonts and popup positions.
  void reset_character_config();

  void record_popup_geometry(const popup_geometry& entry);
  popup_geometry find_popup_geometry(const char* name) const;

  character_config& current() { return *current_; }
  const character_config& current() const { return *current_; }
  const character_config& default_config() const { return default_; }

  // A part's own key; false when its element is taken. A character's configuration read before
  // the key was known (the boot reads it before the main window makes its parts) takes the
  // key's value from its file again, so start-up order never loses a saved value.
  bool register_key(extra_config_key key);
  // A registered key in the current configuration. The setter only stores: the part that owns
  // the key applies the change itself (and through apply_all_settings after a character switch).
  int get_extra(std::string_view element) const { return current_->get_extra(element); }
  const config_key_registry& registered_keys() const { return extra_keys_; }
  void set_extra(std::string_view element, int value) { current_->set_extra(element, value); }

  // The generic form of every getter and setter below.
  int get(character_config_key key) const { return current_->get(key); }
  void set(character_config_key key, int value);
  // Any key by its file element, the table's or a registered one: what readers outside the
  // owning part use. The setter keeps the value in range and does what the key's effects ask;
  // the windows hear of a registered key through registered_key_changed.
  int get(std::string_view element) const { return current_->value_of(element); }
  void set(std::string_view element, int value);

  // Fonts: the user chose one (stored as description and point size).
  const char* get_font() const { return current_->font.c_str(); }
  int get_font_size() const { return current_->font_size; }
  const char* get_button_font() const { return current_->button_font.c_str(); }
  int get_button_font_size() const { return current_->button_font_lsize; }
  void set_font(const krel_font_choice& font);
  void set_button_font(const krel_font_choice& font);

  // The system audio switch lives in the system configuration.
  int get_system_audio() const;
  void set_system_audio(int enable);

  int get_keypad_walking() const { return get(character_config_key::keypad_walking); }
  void set_keypad_walking(int value) { set(character_config_key::keypad_walking, value); }
  int get_url_hotlinking() const { return get(character_config_key::url_hotlinking); }
  int get_compact_mode() const { return get(character_config_key::compact_mode); }
  int get_local_echo() const { return get(character_config_key::local_echo); }
  void set_local_echo(int value) { set(character_config_key::local_echo, value); }
  int get_cmd_separator() const { return get(character_config_key::cmd_separator); }
  int get_cmd_pushthrough() const { return get(character_config_key::cmd_pushthrough); }
  void set_cmd_pushthrough(int value) { set(character_config_key::cmd_pushthrough, value); }
  int get_button_tooltips() const { return get(character_config_key::button_tooltips); }
  int get_mw_scrollbar_enable() const { return get(character_config_key::mw_scrollbar_enable); }
  int get_current_layout() const { return get(character_config_key::current_layout); }
  void set_current_layout(int value) { set(character_config_key::current_layout, value); }
  int get_current_theme() const { return get(character_config_key::current_theme); }
  void set_current_theme(int value) { set(character_config_key::current_theme, value); }
  int get_current_background_theme() const { return get(character_config_key::current_background_theme); }
  void set_current_background_theme(int value) { set(character_config_key::current_background_theme, value); }
  int get_font_colors_setting() const { return get(character_config_key::font_colors_setting); }
  void set_font_colors_setting(int value) { set(character_config_key::font_colors_setting, value); }
  int get_theme_bg_setting() const { return get(character_config_key::theme_bg_setting); }
  void set_theme_bg_setting(int value) { set(character_config_key::theme_bg_setting, value); }
  int get_input_height() const { return get(character_config_key::input_height); }
  void set_input_height(int value) { set(character_config_key::input_height, value); }
  int get_colorflash_enable() const { return get(character_config_key::colorflash_enable); }
  void set_colorflash_enable(int value) { set(character_config_key::colorflash_enable, value); }


 private:
  void fill_defaults(character_config& config);
  void apply_fonts();

  std::unique_ptr<krel_client_system_config> own_system_;
  krel_client_system_config* system_;
  config_key_registry extra_keys_;
  character_config default_;
  std::unique_ptr<character_config> loaded_;
  character_config* current_ = &default_;
  character_config_observer* observer_ = nullptr;
  character_config_observer silent_observer_;
};
